#include "app/options.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "runtime/decimal.h"
#include "runtime/keyword.h"

namespace bk {

const std::string_view kUsageText =
    "Usage: bkadmin [options] [parameters]\n"
    "\n"
    "Jobs (the first of them given wins, in this order):\n"
    "  -creat sno rto muser tntdir [dir]  create the user file tarnwel3.ini in dir\n"
    "  -chpwd uname                       change the password of user uname\n"
    "  -stlist                            list the styles (asks for super's password)\n"
    "  -ulist                             list the users (asks for super's password)\n"
    "  -logout uname                      log out user uname (asks for super's password)\n"
    "  -verify                            check the user file, styles and libraries\n"
    "  (none)                             the full-screen menus\n"
    "\n"
    "Options:\n"
    "  -tooltech   offer every item of the menus\n"
    "  -frombk     started by the front end: no messages on the way out\n"
    "  -cN         colour set N of the screen (0 default, 1 monochrome, 2 white on blue)\n"
    "  -V          print the version\n"
    "  -help       print this summary\n"
    "\n"
    "Exit status: 0 on success, 1 on any failure. See bkadmin(1).\n";

int parse_colour_number(std::string_view text) {
  // Digits only: no blanks or sign before them.
  if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(parse_decimal(text)));
}

// The option words that only switch something on.
struct FlagWord {
  std::string_view word;
  bool Options::*flag;
};
constexpr FlagWord kFlagWords[] = {
    {"-tooltech", &Options::tooltech}, {"-creat", &Options::create},         {"-chpwd", &Options::change_password},
    {"-stlist", &Options::list_styles}, {"-ulist", &Options::list_users},     {"-logout", &Options::log_out},
    {"-verify", &Options::verify},      {"-frombk", &Options::from_front_end},
};

OptionScan scan_options(std::span<const std::string> args) {
  OptionScan scan;
  Options& o = scan.options;
  std::size_t i = 0;
  for (; i < args.size() && !args[i].empty() && args[i][0] == '-'; ++i) {
    const std::string& arg = args[i];
    if (arg == "-V") {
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
    } else if (arg.size() >= 2 && arg[1] == 'c') {
      o.colour_set = parse_colour_number(std::string_view(arg).substr(2));
      o.colour_chosen = true;
    } else {
      scan.outcome = OptionScan::Outcome::kUnknownOption;
      scan.unknown_option = arg;
      return scan;
    }
  }
  o.params.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return scan;
}

}  // namespace bk
