#include "runtime/text/text_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  put2(at, time.year / 100);
  put2(at + 2, time.year % 100);
  put2(at + 5, time.month);
  put2(at + 8, time.day);
  return put_clock_time(time.hour, time.minute, time.second, at + 11);
}

char* put_clock_time(int hour, int minute, int second, char* at) {
  at[2] = at[5] = ':';
  put2(at, hour);
  put2(at + 3, minute);
  put2(at + 6, second);
  return at + 8;
}

std::string iso_time(const CalendarTime& time) {
  char text[kIsoTimeMaxSize];
  return std::string(text, static_cast<std::size_t>(put_iso_time(time, text) - text));
}

namespace {

// The bytes that would break a line or a column, and those above 0x7F:
// 8-bit text in the installation's code page, which a reader of the
// output (a journal, a UTF-8 terminal) would take for something else.
constexpr std::array<bool, 256> kEscaped = [] {
  std::array<bool, 256> escaped{};
  for (int b = 0; b < 0x20; ++b) escaped[static_cast<std::size_t>(b)] = true;
  for (int b = 0x7F; b < 0x100; ++b) escaped[static_cast<std::size_t>(b)] = true;
  escaped['\\'] = true;
  return escaped;
}();

// Bit k is set when byte k of the 16 at `bytes` needs escaping. With
// SSE2 in one go; elsewhere a byte at a time, which the compiler may
// vectorise.
#if defined(__SSE2__)
unsigned escape_bits_16(const char* bytes) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  // Below 0x20 as unsigned bytes: those that the minimum with 0x1F leaves alone.
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
  const __m128i other = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
  // A byte above 0x7F has its top bit set: the mask takes it as it is.
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(control, other), v)));
}
#else
unsigned escape_bits_16(const char* bytes) {
  unsigned bits = 0;
  for (unsigned k = 0; k < 16; ++k) bits |= unsigned{kEscaped[static_cast<unsigned char>(bytes[k])]} << k;
  return bits;
}
#endif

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

// The escaped text of `text`, written at `at` with room for 4 bytes per
// byte and 16 more; with `at_zero`, it ends at the first zero byte. Kept
// out of line: the fields of a listing seldom need it.
[[gnu::noinline]] char* put_escaped_text(std::string_view text, char* at, bool at_zero) {
  const char* from = text.data();
  const char* const end = from + text.size();
  while (from != end) {
    const auto left = static_cast<std::size_t>(end - from);
    std::size_t plain = 0;
    if (left >= 16) {
      // Sixteen bytes stored whole: what follows the plain ones is written over next.
      std::memcpy(at, from, 16);
      const unsigned bits = escape_bits_16(from);
      plain = bits == 0 ? 16 : static_cast<std::size_t>(std::countr_zero(bits));
    } else if (text.size() >= 16) {
      // The last sixteen bytes of the text, of which the first were seen already.
      const unsigned bits = escape_bits_16(end - 16) >> (16 - left);
      plain = bits == 0 ? left : static_cast<std::size_t>(std::countr_zero(bits));
      std::memcpy(at, from, plain);
    } else {
      while (plain < left && !kEscaped[static_cast<unsigned char>(from[plain])]) ++plain;
      std::memcpy(at, from, plain);
    }
    from += plain;
    at += plain;
    if (from == end || plain == 16) continue;
    // A byte to escape, or the terminator.
    const auto byte = static_cast<unsigned char>(*from);
    if (byte == 0 && at_zero) break;
    at = put_escape(byte, at);
    ++from;
  }
  return at;
}

}  // namespace

char* put_escaped_field(std::string_view field, char* at) {
  // Most fields are plain up to their terminator: found a block at a
  // time, without the escaping loop.
  std::size_t i = 0;
  for (; i + 16 <= field.size(); i += 16) {
    std::memcpy(at + i, field.data() + i, 16);
    if (const unsigned bits = escape_bits_16(field.data() + i); bits != 0) {
      const std::size_t first = i + static_cast<std::size_t>(std::countr_zero(bits));
      if (field[first] == 0) return at + first;
      break;
    }
  }
  return put_escaped_text(field.substr(i), at + i, true);
}

void append_escaped(std::string_view text, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + 4 * text.size() + 16);
  out.resize(static_cast<std::size_t>(put_escaped_text(text, out.data() + start, false) - out.data()));
}

char* put_controls_escaped(std::string_view text, char* at) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      *at++ = '\\';
      *at++ = 'x';
      *at++ = kHex[byte >> 4];
      *at++ = kHex[byte & 0xF];
    } else {
      *at++ = c;
    }
  }
  return at;
}

std::string escape_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(text, out);
  return out;
}

}  // namespace bk
