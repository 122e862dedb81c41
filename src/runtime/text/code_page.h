// Names, log-in files and help texts are 8-bit text, written by the
// workstations in the installation's code page. The screen shows each byte
// as its character, the keyboard's characters become bytes, and -json gives
// the characters; the tables are built in, so no conversion library is
// needed and every byte maps to one character and back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bk {

class CodePage {
 public:
  // cp437, cp850, cp1252 or latin1, in any letter case; nullptr for any
  // other name.
  static const CodePage* named(std::string_view name);
  // The names that `named` knows, for messages.
  static constexpr std::string_view kKnownNames = "cp437, cp850, cp1252, latin1";

  std::string_view name() const { return name_; }
  // A byte below 0x80 is itself. cp1252's five unassigned bytes are the
  // C1 controls of the same number, so that each byte stays one character.
  char32_t character(std::uint8_t byte) const {
    return byte < 0x80 ? byte : static_cast<char32_t>(upper_[byte - 0x80]);
  }
  // The byte that holds `c`; none when the code page lacks it.
  std::optional<std::uint8_t> byte_of(char32_t c) const;

  constexpr CodePage(std::string_view name, const std::array<std::uint16_t, 128>& upper) : name_(name), upper_(upper) {}

 private:
  std::string_view name_;
  const std::array<std::uint16_t, 128>& upper_;
};

// The installation's code page: the one that BKADMIN_CODEPAGE names, CP850
// when it is unset. `unknown_name` receives the variable's value when it
// names none of them (CP850 is used then).
const CodePage& installation_code_page(std::string* unknown_name = nullptr);

// UTF-8: `c` appended to `out`; and the character that starts `text`, with
// its length, none when the bytes there are no well-formed sequence (or
// one cut short: `complete` false tells that more bytes may make one).
void append_utf8(char32_t c, std::string& out);
struct Utf8Character {
  char32_t character = 0;
  std::size_t length = 0;  // 0: no character
  bool complete = true;    // false: a sequence cut short by the end of `text`
};
Utf8Character decode_utf8(std::string_view text);

}  // namespace bk
