// The shared readers and writers of texts: the decimal parser that every
// typed number goes through, the formatter, and the hand-made writers of
// the listings, checked against printf.
#include <gtest/gtest.h>

#include "runtime/drive/change_trail.h"
#include "runtime/text/decimal.h"
#include "runtime/text/text_format.h"

namespace bk {
namespace {

TEST(ParseDecimal, BlanksSignThenDigitsUpToTheFirstOtherCharacter) {
  struct Case {
    const char* text;
    std::uint32_t value;
  } cases[] = {
      {.text = "", .value = 0},
      {.text = "abc", .value = 0},
      {.text = "42x7", .value = 42},
      {.text = "  \t12", .value = 12},
      {.text = "+7", .value = 7},
      {.text = "-1", .value = 0xFFFFFFFF},
      {.text = "-56", .value = 0u - 56},
      {.text = "- 5", .value = 0},  // no digit right after the sign
      {.text = "1 2", .value = 1},
      {.text = "4294967296", .value = 0},                     // 2^32: only the low bits are kept
      {.text = "99999999999999999999", .value = 1661992959},  // the number modulo 2^32
  };
  for (const Case& c : cases) EXPECT_EQ(parse_decimal(c.text), c.value) << '"' << c.text << '"';
  // What the callers keep of it: the low 8 bits of a length, 16 of a type.
  EXPECT_EQ(static_cast<std::uint8_t>(parse_decimal("300")), 44);
  EXPECT_EQ(static_cast<std::int8_t>(parse_decimal("200")), -56);
  EXPECT_EQ(static_cast<std::int16_t>(parse_decimal("40000")), 40000 - 65536);
}

TEST(FormatText, TakesWhateverLengthTheTextNeeds) {
  EXPECT_EQ(format_text("%-11s   %4u", "DATE", 12u), "DATE            12");
  const std::string long_path(5000, 'p');
  EXPECT_EQ(format_text("Error creating %s, fd = %d\n", long_path.c_str(), -1),
            "Error creating " + long_path + ", fd = -1\n");
  EXPECT_EQ(format_text("%s", ""), "");
}

TEST(ListingWriters, NumbersAndTimesAreWhatPrintfWrites) {
  for (const int value : {0, 7, 42, 99, 100, 1995, 12345, 2147483647}) {
    for (const int width : {1, 2, 4}) {
      char digits[16];
      const std::string out(digits, static_cast<std::size_t>(put_number(value, width, digits) - digits));
      EXPECT_EQ(out, format_text("%0*d", width, value)) << value << " in " << width;
    }
  }
  const CalendarTime times[] = {{2026, 12, 24, 8, 5, 9},
                                {1970, 1, 1, 0, 0, 0},
                                {2106, 2, 7, 6, 28, 15},
                                {12026, 1, 2, 3, 4, 5},
                                {2026, 100, 2, 3, 4, 5}};  // the last two: too wide
  for (const CalendarTime& t : times) {
    EXPECT_EQ(iso_time(t),
              format_text("%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second));
  }
}

// A listing whose 8-bit names are the Part's own output keeps them, and
// only what acts on a terminal is escaped.
TEST(ListingWriters, OnlyControlBytesAndDelAreEscapedWhereTheTextStaysAsItIs) {
  std::string every;
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  std::string expected;
  for (int b = 1; b < 256; ++b) {
    expected += b < 0x20 || b == 0x7F ? format_text("\\x%02X", b) : std::string(1, static_cast<char>(b));
  }
  std::string out(every.size() * 4, '\0');
  out.resize(static_cast<std::size_t>(put_controls_escaped(every, out.data()) - out.data()));
  EXPECT_EQ(out, expected);
}

// A name in the trail is quoted: a quote inside it cannot end it early.
TEST(ChangeTrail, NamesAreQuotedWithTheirQuotesEscaped) {
  EXPECT_EQ(trail_name("bob"), "'bob'");
  EXPECT_EQ(trail_name("o'hara"), "'o\\x27hara'");
  EXPECT_EQ(trail_name("x' in /etc/passwd, '"), "'x\\x27 in /etc/passwd, \\x27'");
  EXPECT_EQ(trail_name("a\nb\x1b"), "'a\\nb\\x1B'");
}

TEST(ListingWriters, EveryByteThatWouldBreakAColumnIsEscaped) {
  std::string every;
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  std::string expected;
  for (int b = 1; b < 256; ++b) {
    if (b == '\\') {
      expected += "\\\\";
    } else if (b == '\t') {
      expected += "\\t";
    } else if (b == '\n') {
      expected += "\\n";
    } else if (b == '\r') {
      expected += "\\r";
    } else if (b < 0x20 || b >= 0x7F) {  // control bytes, and 8-bit text
      expected += format_text("\\x%02X", b);
    } else {
      expected += static_cast<char>(b);
    }
  }
  EXPECT_EQ(escape_text(every), expected);
  EXPECT_EQ(escape_text("plain name"), "plain name");
  EXPECT_EQ(escape_text("\\a\tb\\"), "\\\\a\\tb\\\\") << "escapes at both ends and between runs";
  // Each such byte at each place of a longer text, among bytes on either
  // side of the ranges (words of plain bytes are passed over whole).
  for (const int b : {0x01, 0x09, 0x1F, 0x5C, 0x7F, 0x80, 0xE9, 0xFF}) {
    for (std::size_t at = 0; at < 19; ++at) {
      std::string text(19, ' ');
      for (std::size_t i = 0; i < text.size(); ++i) text[i] = "~ [}]^~!"[i % 8];
      text[at] = static_cast<char>(b);
      const std::string escaped = escape_text(text);
      EXPECT_EQ(escaped.size(), text.size() + (b == 0x5C || b == 0x09 ? 1 : 3)) << b << " at " << at;
    }
  }
  // A field's text ends at its first zero byte, or fills the field.
  const struct {
    std::string field, text;
  } fields[] = {
      {std::string("abc\0def", 7), "abc"},
      {std::string("a\\b\tc\0\x01\x01", 9), "a\\\\b\\tc"},
      {std::string("0123456789abcdef\0x", 18), "0123456789abcdef"},
      {std::string("0123456789\x7F", 11), "0123456789\\x7F"},
      {std::string(20, 'z'), std::string(20, 'z')},
      {std::string("\0abc", 4), ""},
  };
  for (const auto& f : fields) {
    std::string field_out(4 * f.field.size() + 16, '?');
    field_out.resize(static_cast<std::size_t>(put_escaped_field(f.field, field_out.data()) - field_out.data()));
    EXPECT_EQ(field_out, f.text) << escape_text(f.field);
  }
  // And each byte that ends or breaks a field at each place of a long one.
  for (const int b : {0x00, 0x01, 0x09, 0x1F, 0x5C, 0x7F, 0xE9}) {
    for (std::size_t at = 0; at < 40; ++at) {
      std::string field(40, ' ');
      for (std::size_t i = 0; i < field.size(); ++i) field[i] = "~ [\x80]^\xFF!"[i % 8];
      field[at] = static_cast<char>(b);
      std::string written(4 * field.size() + 16, '?');
      written.resize(static_cast<std::size_t>(put_escaped_field(field, written.data()) - written.data()));
      const std::string wanted = b == 0 ? escape_text(field.substr(0, at)) : escape_text(field);
      EXPECT_EQ(written, wanted) << b << " at " << at;
    }
  }
  std::string out = "kept ";
  append_escaped("x\x01", out);
  EXPECT_EQ(out, "kept x\\x01");
}

}  // namespace
}  // namespace bk
