#include "runtime/text_format.h"

#include <cstdarg>
#include <cstdio>

namespace bk {

std::string format_text(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length));
    // vsnprintf writes the terminator too: the string's own one has room for it.
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  return text;
}

void append_number(int value, int width, std::string& out) {
  char digits[12];
  int n = 0;
  auto rest = static_cast<unsigned>(value < 0 ? 0 : value);
  do {
    digits[n++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0 && n < 12);
  for (int i = n; i < width; ++i) out += '0';
  while (n > 0) out += digits[--n];
}

void append_iso_time(const CalendarTime& time, std::string& out) {
  append_number(time.year, 4, out);
  out += '-';
  append_number(time.month, 2, out);
  out += '-';
  append_number(time.day, 2, out);
  out += 'T';
  append_number(time.hour, 2, out);
  out += ':';
  append_number(time.minute, 2, out);
  out += ':';
  append_number(time.second, 2, out);
}

std::string iso_time(const CalendarTime& time) {
  std::string out;
  append_iso_time(time, out);
  return out;
}

void append_escaped(std::string_view text, std::string& out) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          static constexpr char kHex[] = "0123456789ABCDEF";
          out += "\\x";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
}

std::string escape_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(text, out);
  return out;
}

}  // namespace bk
