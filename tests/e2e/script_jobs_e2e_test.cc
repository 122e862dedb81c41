// The jobs made for scripts, side by side: what each says and how it ends
// through a pipe and on a terminal, refused, given too much, or with no
// user file to work on.
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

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
  bool asks_super = true;
};

const ScriptJob kScriptJobs[] = {
    {{"-ulist"}, "root\n", "Please use: bkadmin -ulist"},
    {{"-logout", "bob"}, "root\n", "Please use: bkadmin -logout uname"},
    {{"-verify"}, "", "Please use: bkadmin -verify", false},
    {{"-useradd", "carol"}, "root\nc\nc\n", "Please use: bkadmin -useradd uname"},
    {{"-userdel", "bob"}, "root\n", "Please use: bkadmin -userdel uname"},
    {{"-setpwd", "bob"}, "root\nn\nn\n", "Please use: bkadmin -setpwd uname"},
    {{"-resetsuper"}, "n\nn\n", "Please use: bkadmin -resetsuper", false},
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

    if (job.asks_super) {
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
    EXPECT_EQ(r.err.rfind("bkadmin: Unable to find user file: no tarnwel3.ini beside the program, in the current "
                          "directory (",
                          0),
              0u)
        << r.err;
  }
}

TEST_F(ScriptJobsTest, OnATerminalThePromptShowsAndAFailureWaitsForNoKey) {
  install();
  for (const ScriptJob& job : kScriptJobs) {
    if (!job.asks_super) continue;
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

// A password file written without a final line end holds its answer:
// only input that ends before any character is no answer.
TEST_F(ScriptJobsTest, TheLastAnswerNeedsNoLineEnd) {
  std::vector<ScriptJob> jobs(std::begin(kScriptJobs), std::end(kScriptJobs));
  jobs.push_back({{"-chpwd", "bob"}, "b\nn\nn\n", ""});
  jobs.push_back({{"-stlist"}, "root\n", ""});
  for (const ScriptJob& job : jobs) {
    if (job.answers.empty()) continue;
    SCOPED_TRACE(job.args[0]);
    install();
    const ProcessResult r = run(job.args, job.answers.substr(0, job.answers.size() - 1));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("The input ended"), std::string::npos) << r.err;
  }
  install();
  const ProcessResult r = run({"-ulist"}, "");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, script_error("The input ended before an answer: nothing was changed"));
}

// Names and passwords given on the command line or through a pipe are read
// in the locale's encoding and kept as the code page's bytes, as the menus
// keep what is typed; the C locale takes bytes as they come.
TEST_F(ScriptJobsTest, NamesAndPasswordsAreTheCodePagesBytes) {
  const struct {
    std::string env;
    std::string name, password;  // as given
    std::string stored_name, stored_password;
  } cases[] = {
      {"LANG=C.UTF-8", "Jos\xC3\xA9", "p\xC3\xB8", "Jos\x82", "p\x9B"},
      {"LANG=C.UTF-8 BKADMIN_CODEPAGE=latin1", "Jos\xC3\xA9", "p\xC3\xB8", "Jos\xE9", "p\xF8"},
      {"LANG=C.UTF-8 BKADMIN_CODEPAGE=cp1252", "\xE2\x82\xACuro", "\xE2\x82\xAC", "\x80uro", "\x80"},
      {"LANG=C", "Jos\xC3\xA9", "p\xC3\xB8", "Jos\xC3\xA9", "p\xC3\xB8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env);
    install();
    const auto with_env = [&](std::vector<std::string> args) {
      ProcessOptions options = program(std::move(args));
      std::istringstream words(c.env);
      for (std::string word; words >> word;) set_environment(options, word);
      return options;
    };
    ProcessResult r = run_process(with_env({"-useradd", c.name}), "root\n" + c.password + "\n" + c.password + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto bytes = read_bytes(user_file());
    EXPECT_EQ(text_at(bytes, record_at(2) + 24, 28), c.stored_name);
    EXPECT_EQ(password_of(bytes, record_at(2)), c.stored_password);
    // The same name given again names the same user.
    r = run_process(with_env({"-setpwd", c.name}), "root\n" + c.password + "\n" + c.password + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    r = run_process(with_env({"-userdel", c.name}), "root\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(text_at(read_bytes(user_file()), record_at(2) + 24, 28), "");
  }
  // A character the code page lacks: nothing is written, whichever job.
  install();
  const auto before = read_bytes(user_file());
  const struct {
    std::vector<std::string> args;
    std::string answers;
    int status;
    std::string err;
  } refused[] = {
      {{"-useradd", "Jos\xE2\x82\xAC"},
       "root\nx\nx\n",
       2,
       script_error("Character not in code page CP850: Jos\\xE2\\x82\\xAC")},
      {{"-useradd", "carol"},
       "root\n\xE2\x82\xAC\n\xE2\x82\xAC\n",
       2,
       script_error("Character not in code page CP850: (the password typed)")},
      {{"-logout", "\xE2\x82\xAC"}, "root\n", 2, script_error("Character not in code page CP850: \\xE2\\x82\\xAC")},
      {{"-chpwd", "bob"},
       "b\n\xE2\x82\xAC\n\xE2\x82\xAC\n",
       1,
       console_error("Character not in code page CP850: (the password typed)")},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    ProcessOptions options = program(c.args);
    set_environment(options, "LANG=C.UTF-8");
    const ProcessResult r = run_process(options, c.answers);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(read_bytes(user_file()), before);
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
