#include "runtime/text/json_text.h"

#include <array>

namespace bk {
namespace {

// A character as JSON writes it inside a string: escaped where it must be
// (quotes, backslashes, controls, C1 controls included, so that a line
// never carries a terminal's control), else UTF-8.
void append_json_character(char32_t c, std::string& out) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
    constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                           '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    out += "\\u00";
    out += kHex[(c >> 4) & 0xF];
    out += kHex[c & 0xF];
    return;
  }
  append_utf8(c, out);
}

}  // namespace

void append_json_text(std::string_view text, const CodePage& code_page, std::string& out) {
  out += '"';
  for (const char byte : text) {
    if (byte == 0) break;
    append_json_character(code_page.character(static_cast<std::uint8_t>(byte)), out);
  }
  out += '"';
}

void append_json_path(std::string_view path, const CodePage& code_page, std::string& out) {
  out += '"';
  while (!path.empty()) {
    const Utf8Character next = decode_utf8(path);
    if (next.length == 0) {
      append_json_character(code_page.character(static_cast<std::uint8_t>(path[0])), out);
      path.remove_prefix(1);
    } else {
      append_json_character(next.character, out);
      path.remove_prefix(next.length);
    }
  }
  out += '"';
}

void append_json_key(std::string_view name, bool first, std::string& out) {
  out += first ? '{' : ',';
  out += '"';
  out += name;
  out += "\":";
}

}  // namespace bk
