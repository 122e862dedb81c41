#include "app/options.h"

#include <cstdint>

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

OptionScan scan_options(std::span<const std::string> args) {
  OptionScan scan;
  Options& o = scan.options;
  std::size_t i = 0;
  for (; i < args.size() && !args[i].empty() && args[i][0] == '-'; ++i) {
    const std::string& arg = args[i];
    // The order of the tests decides: -creat and -chpwd are never read as -c.
    if (arg == "-V") {
      scan.outcome = OptionScan::Outcome::kPrintVersion;
      return scan;
    } else if (keyword_compare(arg, "-tooltech") == 0) {
      o.tooltech = true;
    } else if (keyword_compare(arg, "-creat") == 0) {
      o.create = true;
    } else if (keyword_compare(arg, "-chpwd") == 0) {
      o.change_password = true;
    } else if (keyword_compare(arg, "-stlist") == 0) {
      o.list_styles = true;
    } else if (keyword_compare(arg, "-ulist") == 0) {
      o.list_users = true;
    } else if (keyword_compare(arg, "-logout") == 0) {
      o.log_out = true;
    } else if (keyword_compare(arg, "-verify") == 0) {
      o.verify = true;
    } else if (keyword_compare(arg, "-help") == 0 || keyword_compare(arg, "--help") == 0) {
      scan.outcome = OptionScan::Outcome::kPrintUsage;
      return scan;
    } else if (keyword_compare(arg, "-frombk") == 0) {
      o.from_front_end = true;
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
