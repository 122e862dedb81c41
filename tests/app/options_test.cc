#include "app/options.h"

#include <gtest/gtest.h>

namespace bk {
namespace {

using Outcome = OptionScan::Outcome;

struct ScanCase {
  std::vector<std::string> args;
  Outcome outcome;
  std::string unknown = "";
  std::vector<std::string> params = {};
};

TEST(ScanOptions, OutcomesAndTheEndOfTheScan) {
  const ScanCase cases[] = {
      {{}, Outcome::kRun},
      {{"-V"}, Outcome::kPrintVersion},
      {{"-v"}, Outcome::kUnknownOption, "-v"},
      {{"-creat", "-V"}, Outcome::kPrintVersion},
      {{"-V", "-x"}, Outcome::kPrintVersion},
      {{"-x", "-V"}, Outcome::kUnknownOption, "-x"},
      {{"-C5"}, Outcome::kUnknownOption, "-C5"},
      {{"-"}, Outcome::kUnknownOption, "-"},
      {{"-useradd", "-"}, Outcome::kRun, "", {"-"}},
      {{"-tooltechx"}, Outcome::kUnknownOption, "-tooltechx"},
      {{"-HELP", "-x"}, Outcome::kPrintUsage},
      {{"-x", "-help"}, Outcome::kUnknownOption, "-x"},
      {{"-h"}, Outcome::kUnknownOption, "-h"},
      {{"-chpwd", "bob", "-tooltech", "-x"}, Outcome::kRun, "", {"bob", "-tooltech", "-x"}},
      {{"-creat", "1", "2", "3", "4"}, Outcome::kRun, "", {"1", "2", "3", "4"}},
      {{"-creat", ""}, Outcome::kRun, "", {""}},
      {{"--version", "-x"}, Outcome::kPrintVersion},
      {{"--VERSION"}, Outcome::kPrintVersion},
      {{"--", "-V"}, Outcome::kRun, "", {"-V"}},
      {{"-userdel", "--", "-bob", "x"}, Outcome::kRun, "", {"-bob", "x"}},
      {{"-x", "--"}, Outcome::kUnknownOption, "-x"},
  };
  for (const auto& c : cases) {
    const OptionScan scan = scan_options(c.args);
    const std::string label = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(scan.outcome, c.outcome) << label;
    EXPECT_EQ(scan.unknown_option, c.unknown) << label;
    EXPECT_EQ(scan.options.params, c.params) << label;
  }
}

TEST(ScanOptions, SwitchesAreReadWhateverTheirCase) {
  const OptionScan scan = scan_options(std::vector<std::string>{"-TOOLTECH", "-Creat", "-chPwd", "-STLIST", "-FromBK",
                                                                "-UList", "-LOGOUT", "-Verify", "-UserAdd", "-USERDEL",
                                                                "-SetPwd", "-ResetSuper", "-Repair", "-LibList"});
  ASSERT_EQ(scan.outcome, Outcome::kRun);
  EXPECT_TRUE(scan.options.tooltech);
  EXPECT_TRUE(scan.options.from_front_end);
  for (const Job& job : kJobs) EXPECT_TRUE(scan.options.has(job)) << job.word;
  EXPECT_FALSE(scan.options.colour_chosen) << "no word is read as a colour option";
}

// The job table is the order of precedence: of the jobs given, the first
// row runs, wherever its word stands on the command line.
TEST(ScanOptions, TheFirstJobOfTheTableWins) {
  for (std::size_t i = 0; i < kJobs.size(); ++i) {
    std::vector<std::string> args;
    for (std::size_t j = kJobs.size(); j-- > i;) args.emplace_back(kJobs[j].word);
    EXPECT_EQ(scan_options(args).options.job(), &kJobs[i]) << kJobs[i].word;
  }
  EXPECT_EQ(scan_options(std::vector<std::string>{"-tooltech"}).options.job(), nullptr);
}

// -help prints one line for each row of the job table, in its order, and
// the options.
TEST(UsageText, IsTheJobTableThenTheOptions) {
  EXPECT_EQ(
      usage_text(),
      "Usage: bkadmin [options] [parameters]\n"
      "\n"
      "Jobs (the first of them given wins, in this order):\n"
      "  -creat sno rto muser tntdir [dir]  create the user file tarnwel3.ini in dir\n"
      "  -chpwd uname                       change the password of user uname\n"
      "  -stlist                            list the styles (asks for super's password)\n"
      "  -ulist                             list the users (asks for super's password)\n"
      "  -logout uname                      log out user uname (- reads a batch; asks for super's password)\n"
      "  -verify                            check the user file, styles and libraries\n"
      "  -useradd uname                     add user uname (- reads a batch; asks for super's password)\n"
      "  -userdel uname                     delete user uname (- reads a batch; asks for super's password)\n"
      "  -setpwd uname                      set user uname's password (- reads a batch; asks for super's password)\n"
      "  -resetsuper                        give super a new password (root or the user file's owner)\n"
      "  -repair                            mend, then check as -verify (asks for super's password)\n"
      "  -liblist library                   list a library (asks for super's password)\n"
      "  (none)                             the full-screen menus\n"
      "\n"
      "Options:\n"
      "  -tooltech   offer every item of the menus\n"
      "  -frombk     started by the front end: no messages on the way out\n"
      "  -json       -ulist, -liblist, -stlist, -verify and -repair write JSON Lines\n"
      "  -cN         colour set N of the screen (0 default, 1 monochrome, 2 white on blue)\n"
      "  -V          print the version (also --version)\n"
      "  -help       print this summary (also --help)\n"
      "  --          end the options: all that follows are parameters\n"
      "\n"
      "Exit status: 0 done; 1 refused, or faults found or left; 2 could not run.\n"
      "-creat, -chpwd, -stlist and the menus end every failure with 1. See bkadmin(1).\n");
  std::size_t at = 0;
  for (const Job& job : kJobs) {
    at = usage_text().find("\n  " + std::string(job.word) + " ", at);
    EXPECT_NE(at, std::string::npos) << job.word << " in the table's order";
  }
}

TEST(ScanOptions, FrontEndFlagBeforeAnUnknownOptionIsKept) {
  EXPECT_TRUE(scan_options(std::vector<std::string>{"-frombk", "-x"}).options.from_front_end);
  EXPECT_FALSE(scan_options(std::vector<std::string>{"-x", "-frombk"}).options.from_front_end);
  // A switch after the first parameter is a parameter.
  EXPECT_FALSE(scan_options(std::vector<std::string>{"p", "-tooltech"}).options.tooltech);
}

TEST(ScanOptions, ColourSet) {
  struct Case {
    std::vector<std::string> args;
    int colour;
  } cases[] = {
      {{"-c"}, 0},
      {{"-cx"}, 0},
      {{"-c12x"}, 12},
      {{"-c3", "-c7"}, 7},
      {{"-c7", "-c"}, 0},
      {{"-c65537"}, 1},
      {{"-c40000"}, 40000 - 65536},
  };
  for (const auto& c : cases) {
    const OptionScan scan = scan_options(c.args);
    EXPECT_EQ(scan.outcome, Outcome::kRun) << c.args.back();
    EXPECT_EQ(scan.options.colour_set, c.colour) << c.args.back();
  }
}

}  // namespace
}  // namespace bk
