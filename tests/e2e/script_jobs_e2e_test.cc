// The jobs made for scripts, side by side: what each says and how it ends
// through a pipe and on a terminal, refused, given too much, or with no
// user file to work on.
#include <sys/stat.h>

#include <filesystem>

#include "e2e/e2e_fixture.h"
#include "support/data_file_bytes.h"

namespace bk::test {
namespace {

namespace fs = std::filesystem;

const std::string kPrompt = "Please enter the password for 'super':";

struct ScriptJob {
  std::vector<std::string> args;
  std::string answers;  // super's password and what else the job asks, through a pipe
  std::string usage;    // its words for parameters it does not take
};

const ScriptJob kScriptJobs[] = {
    {{"-ulist"}, "root\n", "Please use: bkadmin -ulist"},
    {{"-logout", "bob"}, "root\n", "Please use: bkadmin -logout uname"},
    {{"-verify"}, "", "Please use: bkadmin -verify"},
    {{"-useradd", "carol"}, "root\nc\nc\n", "Please use: bkadmin -useradd uname"},
    {{"-userdel", "bob"}, "root\n", "Please use: bkadmin -userdel uname"},
    {{"-setpwd", "bob"}, "root\nn\nn\n", "Please use: bkadmin -setpwd uname"},
    {{"-repair"}, "root\n", "Please use: bkadmin -repair"},
    {{"-liblist", "a.lib"}, "root\n", "Please use: bkadmin -liblist library"},
};

class ScriptJobsTest : public ProgramTest {
 protected:
  void install() {
    fs::create_directories(dir_.file("specs"));
    write_bytes(dir_.file("bob.log"), {1});
    write_bytes(user_file(),
                user_file_bytes(dir_.file("specs"), 1, {{"super", "root"}, {"bob", "b", 1, 1, 794567102, "bob.log"}}));
    auto bytes = read_bytes(user_file());
    bytes[173] = 1;
    write_bytes(user_file(), bytes);
    ::chmod(user_file().c_str(), 0660);
    write_bytes(dir_.file("specs/a.lib"), spec_library_bytes({{.name = "one", .data = pattern(5, 1)}}, 5));
  }
};

TEST_F(ScriptJobsTest, ThroughAPipeNoPromptAndEachOutcomeItsStatus) {
  for (const ScriptJob& job : kScriptJobs) {
    SCOPED_TRACE(job.args[0]);
    install();
    ProcessResult r = run(job.args, job.answers);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "no prompt where nobody reads it";

    install();
    std::vector<std::string> extra = job.args;
    extra.push_back("extra");
    r = run(extra, job.answers);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, script_error(job.usage));
    EXPECT_EQ(r.out, "");

    if (job.args[0] != "-verify") {  // the one that asks for no password
      r = run(job.args, "r00t\n");
      EXPECT_EQ(r.status, 1) << "refused";
      EXPECT_EQ(r.err, script_error("Invalid password"));
      EXPECT_EQ(r.out, "");
    }
  }
  fs::remove_all(dir_.file("specs"));
  fs::remove(user_file());
  for (const ScriptJob& job : kScriptJobs) {
    SCOPED_TRACE(job.args[0] + " without a user file");
    const ProcessResult r = run(job.args, job.answers);
    EXPECT_EQ(r.status, 2) << "could not run";
    EXPECT_EQ(r.err, script_error("Unable to find user file"));
  }
}

TEST_F(ScriptJobsTest, OnATerminalThePromptShowsAndAFailureWaitsForNoKey) {
  install();
  for (const ScriptJob& job : kScriptJobs) {
    if (job.args[0] == "-verify") continue;
    SCOPED_TRACE(job.args[0]);
    ProcessOptions options = program(job.args);
    options.terminal = true;
    Child child(options);
    ASSERT_TRUE(child.read_until(kPrompt));
    child.write("r00t\n");
    ASSERT_TRUE(child.exits_within(20000)) << "no RETURN is waited for";
    const ProcessResult r = child.finish();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kPrompt + "\r\nbkadmin: Invalid password\r\n");
  }
}

// The menus' and the other jobs' console texts stay as they were: the
// message with its RETURN text, and 1 for every failure.
TEST_F(ScriptJobsTest, TheOtherJobsKeepTheirConsoleTexts) {
  install();
  const ProcessResult r = run({"-stlist", "extra"}, "r00t\n\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kPrompt + console_error("Invalid password\n"));
}

}  // namespace
}  // namespace bk::test
