/*
 * Checks how a command line becomes an OptionScan and how the job table becomes the usage text.
 * scan_options reads words from the left until one settles the outcome or the parameters begin, so
 * most cases turn on word order. The tests that walk kJobs take its words, order and summaries
 * from the table itself, so a new row is covered without an edit here. What the scan read before
 * it stopped is checked along with its outcome.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>

namespace bk {
namespace {

using Outcome = OptionScan::Outcome;

// A row that leaves out the last two fields still checks them: no unknown option may be reported
// and no parameters collected.
struct ScanCase {
  std::vector<std::string> args;
  Outcome outcome;
  std::string unknown = "";
  std::vector<std::string> params = {};
};

TEST(ScanOptions, OutcomesAndTheEndOfTheScan) {
  // The first word to settle the outcome wins: -V then -x prints the version, -x then -V reports
  // -x. A lone dash is an unknown option at the start but a parameter after -useradd. Once a
  // parameter is taken, everything after it is one too, even -tooltech or -x, and -- starts the
  // parameters without being one itself.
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
    // Only the first word labels a failure, so the rows that start with -x share a label; the
    // values printed tell them apart.
    const std::string label = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(scan.outcome, c.outcome) << label;
    EXPECT_EQ(scan.unknown_option, c.unknown) << label;
    EXPECT_EQ(scan.options.params, c.params) << label;
  }
}

TEST(ScanOptions, SwitchesAreReadWhateverTheirCase) {
  // Every job's word, and the switches, with their letters' case mixed.
  const auto mixed = [](std::string_view word) {
    std::string out(word);
    // Every second character is raised, starting with the dash, which toupper leaves alone:
    // -tooltech becomes -tOoLtEcH.
    for (std::size_t i = 0; i < out.size(); i += 2) out[i] = static_cast<char>(std::toupper(out[i]));
    return out;
  };
  std::vector<std::string> args = {mixed("-tooltech"), mixed("-frombk")};
  for (const Job& job : kJobs) args.push_back(mixed(job.word));
  const OptionScan scan = scan_options(args);
  ASSERT_EQ(scan.outcome, Outcome::kRun);
  EXPECT_TRUE(scan.options.tooltech);
  EXPECT_TRUE(scan.options.from_front_end);
  for (const Job& job : kJobs) EXPECT_TRUE(scan.options.has(job)) << job.word;
  // Job words such as -creat and -chpwd begin like the colour option -c, which takes any tail (-cx
  // is colour 0), so they have to be matched as jobs first.
  EXPECT_FALSE(scan.options.colour_chosen) << "no word is read as a colour option";
}

// The job table is the order of precedence: of the jobs given, the first
// row runs, wherever its word stands on the command line.
TEST(ScanOptions, TheFirstJobOfTheTableWins) {
  for (std::size_t i = 0; i < kJobs.size(); ++i) {
    std::vector<std::string> args;
    // The test and the decrement are one step, so j runs from the last row down to i without the
    // unsigned index passing below zero. Row i therefore stands last on the command line and must
    // still win over the rows after it.
    for (std::size_t j = kJobs.size(); j-- > i;) args.emplace_back(kJobs[j].word);
    // Addresses are compared, not words: job() has to point at the table's own row.
    EXPECT_EQ(scan_options(args).options.job(), &kJobs[i]) << kJobs[i].word;
  }
  EXPECT_EQ(scan_options(std::vector<std::string>{"-tooltech"}).options.job(), nullptr);
}

// -help prints one line for each row of the job table, in its order, its
// summaries in one column, then the menus, the options and the statuses.
TEST(UsageText, IsTheJobTableThenTheOptions) {
  const std::string text = usage_text();
  ASSERT_TRUE(
      text.starts_with("Usage: bkadmin [options] [parameters]\n\nJobs (the first of them given wins, in this "
                       "order):\n"));
  // Each search starts where the last row was found, so a row printed out of the table's order is
  // not found.
  std::size_t at = 0;
  std::optional<std::size_t> column;
  for (const Job& job : kJobs) {
    SCOPED_TRACE(job.word);
    std::string head = "\n  " + std::string(job.word);
    if (!job.parameters.empty()) head += " " + std::string(job.parameters);
    at = text.find(head + " ", at);
    ASSERT_NE(at, std::string::npos) << "a line, in the table's order";
    // The match begins at the newline before the row, hence the + 1 to leave it out of the line.
    const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    ASSERT_TRUE(line.ends_with(job.summary)) << line;
    const std::size_t summary_at = line.size() - job.summary.size();
    // The first row sets the column that the others are held to.
    if (!column) column = summary_at;
    EXPECT_EQ(summary_at, *column) << "the summaries in one column: " << line;
  }
  EXPECT_NE(text.find("\n  (none)", at), std::string::npos) << "the menus after the jobs";
  for (const char* option : {"-tooltech", "-frombk", "-json", "-cN", "-V", "-help", "--"}) {
    EXPECT_NE(text.find("\nOptions:\n"), std::string::npos);
    EXPECT_GT(text.find("\n  " + std::string(option) + " "), text.find("\nOptions:\n")) << option;
  }
  EXPECT_TRUE(
      text.ends_with("\nExit status: 0 done; 1 refused, or faults found or left; 2 could not run.\n"
                     "-creat, -chpwd, -stlist and the menus end every failure with 1. See bkadmin(1).\n"));
}

// The scan stops at -x, so -frombk counts when it stands before it and is not seen after it.
TEST(ScanOptions, FrontEndFlagBeforeAnUnknownOptionIsKept) {
  EXPECT_TRUE(scan_options(std::vector<std::string>{"-frombk", "-x"}).options.from_front_end);
  EXPECT_FALSE(scan_options(std::vector<std::string>{"-x", "-frombk"}).options.from_front_end);
  // A switch after the first parameter is a parameter.
  EXPECT_FALSE(scan_options(std::vector<std::string>{"p", "-tooltech"}).options.tooltech);
}

TEST(ScanOptions, ColourSet) {
  // The digits after -c are read up to the first other character, and no digits give 0. A later -c
  // replaces an earlier one, even with 0. The number is kept as a signed 16-bit value: 65537 wraps
  // to 1 and 40000 to -25536.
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
