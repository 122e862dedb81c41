// The command line: options from left to right, then the parameters.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/jobs.h"

namespace bk {

struct Options {
  bool tooltech = false;
  bool from_front_end = false;
  bool json = false;       // -json: the listing as JSON Lines
  std::uint32_t jobs = 0;  // one bit for each job given, by its place in kJobs
  int colour_set = 0;
  bool colour_chosen = false;  // a -c option was given
  // The first argument that does not begin with '-' and everything after it.
  std::vector<std::string> params;

  bool has(const Job& job) const;
  // The job to run: the first of those given in the job table; nothing for
  // the interactive mode.
  const Job* job() const;
};

struct OptionScan {
  enum class Outcome { kRun, kPrintVersion, kPrintUsage, kUnknownOption };
  Outcome outcome = Outcome::kRun;
  Options options;             // as far as the scan got
  std::string unknown_option;  // with kUnknownOption
};

// `args` excludes the program name. The scan stops at -V, --version or
// -help (nothing after them is read), at the first argument that is not an
// option, or after "--" (what follows it are the parameters, whatever they
// begin with). Past an unknown option only the jobs' words are still read.
OptionScan scan_options(std::span<const std::string> args);

// The summary that -help prints: the job table's lines, then the options.
const std::string& usage_text();

// Digits from the start of `text`, 0 when there are none; 16-bit, unchecked.
int parse_colour_number(std::string_view text);

}  // namespace bk
