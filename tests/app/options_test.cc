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
      {{"-tooltechx"}, Outcome::kUnknownOption, "-tooltechx"},
      {{"-HELP", "-x"}, Outcome::kPrintUsage},
      {{"-x", "-help"}, Outcome::kUnknownOption, "-x"},
      {{"-h"}, Outcome::kUnknownOption, "-h"},
      {{"-chpwd", "bob", "-tooltech", "-x"}, Outcome::kRun, "", {"bob", "-tooltech", "-x"}},
      {{"-creat", "1", "2", "3", "4"}, Outcome::kRun, "", {"1", "2", "3", "4"}},
      {{"-creat", ""}, Outcome::kRun, "", {""}},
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
  const OptionScan scan =
      scan_options(std::vector<std::string>{"-TOOLTECH", "-Creat", "-chPwd", "-STLIST", "-FromBK", "-UList",
                                            "-LOGOUT", "-Verify"});
  ASSERT_EQ(scan.outcome, Outcome::kRun);
  EXPECT_TRUE(scan.options.tooltech);
  EXPECT_TRUE(scan.options.create);
  EXPECT_TRUE(scan.options.change_password);
  EXPECT_TRUE(scan.options.list_styles);
  EXPECT_TRUE(scan.options.from_front_end);
  EXPECT_TRUE(scan.options.list_users);
  EXPECT_TRUE(scan.options.log_out);
  EXPECT_TRUE(scan.options.verify);
  EXPECT_FALSE(scan.options.colour_chosen) << "no word is read as a colour option";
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
      {{"-c"}, 0},          {{"-cx"}, 0},          {{"-c12x"}, 12},
      {{"-c3", "-c7"}, 7},  {{"-c7", "-c"}, 0},    {{"-c65537"}, 1},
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
