#include "runtime/text_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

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

char* put_wide_number(int value, int width, char* at) {
  char digits[12];
  char* const end = digits + sizeof digits;
  char* first = end;
  auto rest = static_cast<unsigned>(value < 0 ? 0 : value);
  do {
    *--first = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  for (long n = end - first; n < width; ++n) *at++ = '0';
  return std::copy(first, end, at);
}

namespace {

// "00" to "99", each pair at twice its value.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Two digits of `value` (0 to 99) at `at`.
void put2(char* at, int value) { std::memcpy(at, &kDigitPairs[2 * static_cast<std::size_t>(value)], 2); }

bool fits2(int value) { return value >= 0 && value <= 99; }

}  // namespace

char* put_iso_time(const CalendarTime& time, char* at) {
  if (time.year < 0 || time.year > 9999 || !fits2(time.month) || !fits2(time.day) || !fits2(time.hour) ||
      !fits2(time.minute) || !fits2(time.second)) {
    // Fields too wide for their columns (a damaged clock): as printf
    // writes them, at most six numbers of 11 characters and 5 separators.
    const std::string text = format_text("%04d-%02d-%02dT%02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                                         time.minute, time.second);
    return std::copy_n(text.data(), std::min(text.size(), kIsoTimeMaxSize), at);
  }
  at[4] = at[7] = '-';
  at[10] = 'T';
  at[13] = at[16] = ':';
  put2(at, time.year / 100);
  put2(at + 2, time.year % 100);
  put2(at + 5, time.month);
  put2(at + 8, time.day);
  put2(at + 11, time.hour);
  put2(at + 14, time.minute);
  put2(at + 17, time.second);
  return at + 19;
}

std::string iso_time(const CalendarTime& time) {
  char text[kIsoTimeMaxSize];
  return std::string(text, static_cast<std::size_t>(put_iso_time(time, text) - text));
}

namespace {

// The bytes that would break a line or a column.
constexpr std::array<bool, 256> kEscaped = [] {
  std::array<bool, 256> escaped{};
  for (int b = 0; b < 0x20; ++b) escaped[static_cast<std::size_t>(b)] = true;
  escaped[0x7F] = true;
  escaped['\\'] = true;
  return escaped;
}();

// How many bytes at the start of `text` need no escaping.
std::size_t plain_bytes(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && !kEscaped[static_cast<unsigned char>(text[n])]) ++n;
  return n;
}

// The bytes of `word` that would break a line or a column (below 0x20,
// 0x7F or a backslash), tested all at once: the high bit of each such byte
// is set. Bytes above the first such byte may be marked too; the first
// mark is always exact.
std::uint64_t escape_marks(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  const auto zero_marks = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  return ((word - kOnes * 0x20) & ~word & kHigh) | zero_marks(word ^ (kOnes * 0x7F)) |
         zero_marks(word ^ (kOnes * '\\'));
}

// The same for sixteen bytes at once, as two words of marks, where the
// compiler has vectors of bytes (the comparisons give all ones per byte).
#if defined(__GNUC__)
#define BK_ESCAPE_MARKS_16 1
using SixteenBytes = unsigned char __attribute__((vector_size(16)));
void escape_marks_16(const char* bytes, std::uint64_t& low, std::uint64_t& high) {
  SixteenBytes v;
  std::memcpy(&v, bytes, 16);
  const auto marks = (v < 0x20) | (v == 0x7F) | (v == '\\');
  std::uint64_t words[2];
  std::memcpy(words, &marks, 16);
  low = words[0] & 0x8080808080808080ULL;
  high = words[1] & 0x8080808080808080ULL;
}
#endif

// The position in its word of the first byte that `marks` marks: in the
// order of memory, which is the order of significance only on a
// little-endian machine (elsewhere the bytes are looked at one by one).
std::size_t first_marked(const char* word_bytes, std::uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  } else {
    return plain_bytes(std::string_view(word_bytes, 8));
  }
}

// Writes `byte`, which needs it, escaped at `at`; the end of what was written.
char* put_escape(unsigned char byte, char* at) {
  *at++ = '\\';
  switch (byte) {
    case '\\': *at++ = '\\'; break;
    case '\t': *at++ = 't'; break;
    case '\n': *at++ = 'n'; break;
    case '\r': *at++ = 'r'; break;
    default: {
      static constexpr char kHex[] = "0123456789ABCDEF";
      *at++ = 'x';
      *at++ = kHex[byte >> 4];
      *at++ = kHex[byte & 0xF];
    }
  }
  return at;
}

// Looks at the next block of `field` from `i` on (sixteen bytes where the
// compiler has byte vectors, else eight, else the few that are left),
// stores its bytes at `at` whole and says how many of them are plain. The
// block's size goes to `block`.
std::size_t plain_in_block(std::string_view field, std::size_t i, char* at, std::size_t& block) {
  const std::size_t left = field.size() - i;
#ifdef BK_ESCAPE_MARKS_16
  if (left >= 16) {
    block = 16;
    std::memcpy(at, field.data() + i, 16);
    std::uint64_t low = 0, high = 0;
    escape_marks_16(field.data() + i, low, high);
    if ((low | high) == 0) return 16;
    return low != 0 ? first_marked(field.data() + i, low) : 8 + first_marked(field.data() + i + 8, high);
  }
#endif
  if (left >= 8) {
    block = 8;
    std::uint64_t word;
    std::memcpy(&word, field.data() + i, 8);
    std::memcpy(at, &word, 8);
    const std::uint64_t marks = escape_marks(word);
    return marks == 0 ? 8 : first_marked(field.data() + i, marks);
  }
  block = left;
  const std::size_t plain = plain_bytes(field.substr(i));
  std::memcpy(at, field.data() + i, plain);
  return plain;
}

// The escaped text of `text`, written at `at` with room for 4 bytes per
// byte and 16 more; with `at_zero`, it ends at the first zero byte.
char* put_escaped_text(std::string_view text, char* at, bool at_zero) {
  std::size_t i = 0;
  while (i < text.size()) {
    // Plain bytes a block at a time, stored whole: what follows them is
    // written over next.
    std::size_t block = 0;
    const std::size_t plain = plain_in_block(text, i, at, block);
    i += plain;
    at += plain;
    if (plain == block) continue;
    // A byte to escape, or the terminator.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0 && at_zero) break;
    at = put_escape(byte, at);
    ++i;
  }
  return at;
}

}  // namespace

char* put_escaped_field(std::string_view field, char* at) { return put_escaped_text(field, at, true); }

void append_escaped(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + 4 * text.size() + 16);
  out.resize(static_cast<std::size_t>(put_escaped_text(text, out.data() + start, false) - out.data()));
}

std::string escape_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(text, out);
  return out;
}

}  // namespace bk
