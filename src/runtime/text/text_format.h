// printf-style formatting into a std::string of whatever length it needs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/text/calendar_time.h"

namespace bk {

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ISO 8601 without a zone: 2026-12-22T08:30:00.
std::string iso_time(const CalendarTime& time);
// The same written at `at`, which has room for kIsoTimeMaxSize bytes,
// without formatting: for listings of thousands of lines. The end of what
// was written.
inline constexpr std::size_t kIsoTimeMaxSize = 72;
char* put_iso_time(const CalendarTime& time, char* at);
// "08:30:00" at `at` for an hour, minute and second of 0 to 99 each.
char* put_clock_time(int hour, int minute, int second, char* at);

// `value` (not below 0) in at least `width` decimal digits, zeros in
// front, written at `at`, which has room for 11 bytes and `width`: what
// "%0*d" writes, without formatting. The end of what was written.
char* put_wide_number(int value, int width, char* at);
inline char* put_number(int value, int width, char* at) {
  if (value >= 0 && value < 100 && width <= 2) {  // the fields of a date and a time
    if (value >= 10 || width == 2) *at++ = static_cast<char>('0' + value / 10);
    *at++ = static_cast<char>('0' + value % 10);
    return at;
  }
  return put_wide_number(value, width, at);
}

// `text` with the bytes that would break a line or a tab-separated column
// written out: \\ for a backslash, \t, \n, \r, and \xHH for any other
// control byte and for every byte above 0x7F.
std::string escape_text(std::string_view text);
// Only what acts on a terminal: control bytes and DEL as \xHH, every
// other byte as it is (a listing whose 8-bit text is the Part's own
// output), written at `at` with room for 4 bytes per byte; the end.
char* put_controls_escaped(std::string_view text, char* at);
void append_escaped(std::string_view text, std::string& out);
// The same for the text of a field, written at `at`: its bytes up to the
// first zero byte, or all of them when there is none, found in the same
// pass. `at` has room for 4 bytes per byte of `field` and 16 more: the
// bytes go out sixteen at a time.
char* put_escaped_field(std::string_view field, char* at);

}  // namespace bk
