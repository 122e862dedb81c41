// The command line: options from left to right, then the parameters.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bk {

struct Options {
  bool tooltech = false;
  bool create = false;
  bool change_password = false;
  bool list_styles = false;
  bool list_users = false;
  bool log_out = false;
  bool verify = false;
  bool from_front_end = false;
  int colour_set = 0;
  bool colour_chosen = false;  // a -c option was given
  // The first argument that does not begin with '-' and everything after it.
  std::vector<std::string> params;
};

struct OptionScan {
  enum class Outcome { kRun, kPrintVersion, kPrintUsage, kUnknownOption };
  Outcome outcome = Outcome::kRun;
  Options options;              // as far as the scan got
  std::string unknown_option;   // with kUnknownOption
};

// `args` excludes the program name. The scan stops at -V or -help (nothing
// after them is read), at an unknown option, or at the first argument that
// is not an option.
OptionScan scan_options(std::span<const std::string> args);

// The summary that -help prints.
extern const std::string_view kUsageText;

// Digits from the start of `text`, 0 when there are none; 16-bit, unchecked.
int parse_colour_number(std::string_view text);

}  // namespace bk
