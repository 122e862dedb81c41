/*
 * Runs the built program with many command lines and checks its exit status, standard output and
 * standard error. The table test works in an empty directory and so covers what is settled before
 * a user file is read; later tests make that file first, with -creat or from bytes, to get
 * further. Where only the result matters, run() gives the input and collects the outcome, while
 * the tests about waiting for a key drive a Child step by step. The last test sends the output to
 * a full device by way of a shell.
 */
#include <filesystem>

#include "e2e/e2e_fixture.h"
#include "support/data_file_bytes.h"

namespace bk::test {
namespace {

class CommandLineTest : public ProgramTest {};

// Both texts are compared whole, so an empty one demands that nothing is printed there.
struct CliCase {
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
};

TEST_F(CommandLineTest, OptionsModesAndConsoleTexts) {
  const std::string version = std::string("bkadmin ") + BKADMIN_VERSION + "\n";
  const std::string no_file = console_error("Unable to find user file");
  // A script is told where the program looked.
  const std::string not_found = script_error(
      "Unable to find user file: no tarnwel3.ini beside the program, in the "
      "current directory (" +
      dir_.path() + ") or along PATH");
  // The summary names every job and option.
  const ProcessResult help = run({"-help"});
  for (const char* word :
       {"-creat", "-chpwd", "-stlist", "-ulist", "-logout", "-verify", "-tooltech", "-frombk", "-cN", "-V", "-help"}) {
    // The spaces around the word make it match as an entry of its own, not as part of a longer
    // word or a sentence.
    EXPECT_NE(help.out.find(std::string("  ") + word + " "), std::string::npos) << word;
  }
  // The other ways to ask for help are held to this output, so a change of wording needs no change
  // in the table.
  const std::string usage = help.out;
  // Options are read from left to right, and the first that settles the run ends the scan: "-creat
  // -V" prints the version, while "-x -V" fails at -x. For the same reason -frombk silences an
  // error only when it stands before the bad option. Jobs made for scripts fail with 2, the others
  // with 1.
  const CliCase cases[] = {
      {{"-V"}, 0, version, ""},
      {{"-v"}, 1, "", console_error("Unknown option \"-v\"")},
      {{"-creat", "-V"}, 0, version, ""},
      {{"-help"}, 0, usage, ""},
      {{"--help"}, 0, usage, ""},
      {{"-stlist", "-help", "-x"}, 0, usage, ""},  // the scan stops as at -V
      {{"-x", "--help"}, 1, "", console_error("Unknown option \"-x\"")},
      // The jobs made for scripts: one line, and 2 for a job that could not run.
      {{"-logout"}, 2, "", script_error("Please use: bkadmin -logout uname")},
      {{"-logout", "bob"}, 2, "", not_found},
      {{"-ulist"}, 2, "", not_found},
      {{"-verify"}, 2, "", not_found},
      {{"-verify", "extra"}, 2, "", script_error("Please use: bkadmin -verify")},
      {{"-repair", "-q"}, 2, "", script_error("Unknown option \"-q\"")},
      {{"-frombk", "-verify"}, 2, "", ""},
      {{"-x", "-V"}, 1, "", console_error("Unknown option \"-x\"")},
      {{"-C5"}, 1, "", console_error("Unknown option \"-C5\"")},
      {{"-"}, 1, "", console_error("Unknown option \"-\"")},
      {{"-frombk", "-x"}, 1, "", ""},
      {{"-x", "-frombk"}, 1, "", console_error("Unknown option \"-x\"")},
      {{}, 1, "", no_file},
      {{"-frombk"}, 1, "", ""},
      {{"-stlist"}, 1, "", no_file},
      {{"-chpwd"}, 1, "", no_file},  // the search comes before the parameter check
      {{"-creat", "a", "b", "c"}, 1, "", console_error("Bad parms. Use: sno rto muser tntdir [dir]")},
      {{"-creat", "a", "b", "c", "d", "e", "f"}, 1, "", console_error("Bad parms. Use: sno rto muser tntdir [dir]")},
  };
  for (const auto& c : cases) {
    const ProcessResult r = run(c.args);
    const std::string label = c.args.empty() ? "(no arguments)" : c.args[0] + " ...";
    EXPECT_EQ(r.status, c.status) << label;
    EXPECT_EQ(r.out, c.out) << label;
    EXPECT_EQ(r.err, c.err) << label;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path())) << "no option above may create a file";
}

TEST_F(CommandLineTest, FirstModeSwitchWins) {
  // -creat beats -chpwd: the file is made and nobody is asked anything.
  ProcessResult r = run({"-chpwd", "-creat", "s", "r", "1", dir_.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The size is the 176-byte header and two records of 208 bytes.
  EXPECT_EQ(read_bytes(user_file()).size(), 592u);
  // -chpwd beats -stlist.
  r = run({"-stlist", "-chpwd"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, console_error("Please use: bkadmin -chpwd uname\n"));
}

TEST_F(CommandLineTest, CreatedFileLogsSuperInWithoutAPassword) {
  ASSERT_EQ(run({"-creat", "s", "r", "0", dir_.path()}).status, 0);
  // The two empty lines answer the new password and its verification. The expected text holds no
  // prompt for an old password, since -creat leaves super without one.
  ProcessResult r = run({"-chpwd", "super"}, "\n\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "Please enter new password:Enter new password again for verification:"
            "Please wait a moment ... Password changed\n");
}

TEST_F(CommandLineTest, InteractiveModeNeedsATerminal) {
  // Without a user file the run would end earlier, with the error that it cannot be found.
  write_users({{"super", ""}});
  const ProcessResult r = run({});
  EXPECT_EQ(r.status, 1);
  // The reason on a line of its own, then the console text as it stands.
  EXPECT_EQ(r.err, "bkadmin: no terminal: standard input and output must be one\n" +
                       console_error("Error initializing menu system"));
}

TEST_F(CommandLineTest, ErrorWaitsForOneKeyUnlessInputHasEnded) {
  Child child(program({"-x"}));
  ASSERT_TRUE(child.read_until("Press <RETURN> to continue.\n"));
  EXPECT_FALSE(child.exits_within(300)) << "must wait for a key";
  child.write("\n");
  ASSERT_TRUE(child.exits_within(20000));
  EXPECT_EQ(child.finish().status, 1);

  // Here the input ends without a key, which must end the wait as well, or a script with no input
  // would hang.
  Child at_end(program({"-x"}));
  at_end.close_input();
  EXPECT_TRUE(at_end.exits_within(20000));
}

TEST_F(CommandLineTest, FrontEndRunsNeverWaitOrPrint) {
  // The input is neither written to nor closed, so a program that waited for a key would still be
  // running at the limit.
  Child child(program({"-frombk", "-nosuch"}));
  EXPECT_TRUE(child.exits_within(20000)) << "must not wait for a key";
  const ProcessResult r = child.finish();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace bk::test

namespace bk::test {
namespace {

// Output that cannot be written (a full disk) is a failure, not a cut
// answer passed as whole.
TEST_F(CommandLineTest, OutputThatCannotBeWrittenFails) {
  namespace fs = std::filesystem;
  fs::create_directory(dir_.file("specs"));
  // The one style gives -stlist a line to print, so it gets as far as writing its output.
  write_bytes(dir_.file("specs/styles.twx"), styles_file_bytes({{.name = "A"}}, 0));
  write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, {{"super", ""}}));
  const auto expect_failure = [&](const std::vector<std::string>& args) {
    SCOPED_TRACE(args.front());
    // In sh -c, the first word after the script becomes $0, here the program, and the rest become
    // "$@". exec puts the program in the shell's place, so the status is its own. Only standard
    // output goes to /dev/full, where each write fails for lack of space, so the error text still
    // arrives.
    ProcessOptions to_full = program({"-c", "exec \"$0\" \"$@\" >/dev/full", BKADMIN_PATH});
    to_full.program = "/bin/sh";
    to_full.argv0 = "sh";
    to_full.args.insert(to_full.args.end(), args.begin(), args.end());
    // The newline answers the password prompt of the jobs that ask, as super's password is empty.
    const ProcessResult r = run_process(to_full, "\n");
    EXPECT_EQ(r.status, args.front() == "-ulist" || args.front() == "-verify" ? 2 : 1);
    EXPECT_NE(r.err.find("Error writing standard output: No space left on device"), std::string::npos) << r.err;
  };
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"-V"}, {"-help"}, {"-stlist"}, {"-ulist"}, {"-verify"}}) {
    expect_failure(args);
  }
  // A listing long enough to go out in large pieces, past stdio's buffer.
  std::vector<TestUser> users = {{"super", ""}};
  // A short listing may fail only when the buffer is flushed at the end, while 3000 users make a
  // write fail in the middle of the job. The count starts at 1 because super has slot 0.
  for (int i = 1; i < 3000; ++i) users.push_back({"user" + std::to_string(i)});
  write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, users));
  expect_failure({"-ulist"});
}

}  // namespace
}  // namespace bk::test
