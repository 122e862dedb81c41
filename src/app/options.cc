#include "app/options.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <tuple>

#include "runtime/text/decimal.h"
#include "runtime/text/keyword.h"
#include "runtime/text/text_format.h"

namespace bk {

const std::string& usage_text() {
  static const std::string text = [] {
    std::string usage =
        "Usage: bkadmin [options] [parameters]\n"
        "\n"
        "Jobs (the first of them given wins, in this order):\n";
    for (const Job& job : kJobs) {
      std::string call(job.word);
      if (!job.parameters.empty()) call += " " + std::string(job.parameters);
      usage += format_text("  %-34s %s\n", call.c_str(), std::string(job.summary).c_str());
    }
    usage += format_text("  %-34s %s\n", "(none)", "the full-screen menus");
    usage +=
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
        "-creat, -chpwd, -stlist and the menus end every failure with 1. See bkadmin(1).\n";
    return usage;
  }();
  return text;
}

namespace {
unsigned bit_of(const Job& job) { return 1U << static_cast<unsigned>(&job - kJobs.data()); }
}  // namespace

bool Options::has(const Job& job) const { return (jobs & bit_of(job)) != 0; }

const Job* Options::job() const {
  // With the first and third rows given, `jobs` is 5 and the first row is returned, whichever was
  // typed first.
  for (const Job& row : kJobs) {
    if (has(row)) return &row;
  }
  return nullptr;
}

int parse_colour_number(std::string_view text) {
  // Digits only: no blanks or sign before them.
  if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
  // The casts keep the low 16 bits as a signed number, so 40000 comes out as -25536.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(parse_decimal(text)));
}

// The option words that only switch something on; the jobs' words come
// from the job table.
struct FlagWord {
  std::string_view word;
  bool Options::*flag;
};
// A plain switch needs only a row here: the scan sets its flag through the member pointer.
constexpr FlagWord kFlagWords[] = {
    {"-tooltech", &Options::tooltech}, {"-frombk", &Options::from_front_end}, {"-json", &Options::json}};

OptionScan scan_options(std::span<const std::string> args) {
  OptionScan scan;
  Options& o = scan.options;
  bool unknown = false;
  std::size_t i = 0;
  for (; i < args.size() && !args[i].empty() && args[i][0] == '-'; ++i) {
    const std::string& arg = args[i];
    // After a job, "-" alone is its parameter: standard input, a batch.
    // Anywhere else it is an unknown option.
    if (arg == "-" && o.jobs != 0 && !unknown) break;
    if (arg == "--") {
      ++i;  // the end of the options, as in every POSIX utility: all that follows is a parameter
      break;
    }
    const auto job =
        std::find_if(kJobs.begin(), kJobs.end(), [&](const Job& j) { return keyword_compare(arg, j.word) == 0; });
    if (unknown) {
      // Past an unknown option only the jobs are read: they say how the
      // refusal is told.
      if (job != kJobs.end()) o.jobs |= bit_of(*job);
      continue;
    }
    if (arg == "-V" || keyword_compare(arg, "--version") == 0) {
      scan.outcome = OptionScan::Outcome::kPrintVersion;
      return scan;
    }
    if (keyword_compare(arg, "-help") == 0 || keyword_compare(arg, "--help") == 0) {
      scan.outcome = OptionScan::Outcome::kPrintUsage;
      return scan;
    }
    // The words come before the colour test: -creat and -chpwd are never
    // read as -c.
    const auto word = std::find_if(std::begin(kFlagWords), std::end(kFlagWords),
                                   [&](const FlagWord& w) { return keyword_compare(arg, w.word) == 0; });
    if (word != std::end(kFlagWords)) {
      o.*(word->flag) = true;
    } else if (job != kJobs.end()) {
      o.jobs |= bit_of(*job);
    } else if (arg.size() >= 2 && arg[1] == 'c') {
      o.colour_set = parse_colour_number(std::string_view(arg).substr(2));
      o.colour_chosen = true;
    } else {
      scan.outcome = OptionScan::Outcome::kUnknownOption;
      scan.unknown_option = arg;
      unknown = true;
    }
  }
  if (!unknown) o.params.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return scan;
}

}  // namespace bk
