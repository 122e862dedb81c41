// Texts from outside: the help file, the command line (arguments split at
// NUL bytes) or typed numbers, as BK_FUZZ_TEXT selects (0, 1, 2).
#include "app/options.h"
#include "fuzz/fuzz_input.h"
#include "runtime/text/decimal.h"
#include "ui/help.h"
#include "users/create_user_file.h"

namespace bk {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::string text = input.rest_text();
  switch (BK_FUZZ_TEXT) {
    case 0: {
      const HelpFile file = HelpFile::parse(text);
      for (const auto& [key, topic] : file.topics()) fuzz::require(!key.empty() && !topic.pages.empty());
      break;
    }
    case 1: {
      std::vector<std::string> args;
      std::string arg;
      for (char c : text) {
        if (c == '\0') {
          args.push_back(arg);
          arg.clear();
        } else {
          arg += c;
        }
      }
      args.push_back(arg);
      const OptionScan scan = scan_options(args);
      // The parameters are what follows the options, unchanged.
      fuzz::require(scan.options.params.size() <= args.size());
      fuzz::require(std::equal(scan.options.params.rbegin(), scan.options.params.rend(), args.rbegin()));
      break;
    }
    default: {
      const std::uint32_t value = parse_decimal(text);
      fuzz::require(static_cast<std::uint8_t>(value) == parse_muser(text));
      const int colour = parse_colour_number(text);
      fuzz::require(colour >= -32768 && colour <= 32767);
      break;
    }
  }
  return 0;
}

}  // namespace bk
