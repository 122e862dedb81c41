// The shared readers and writers of texts: the decimal parser that every
// typed number goes through, and the formatter.
#include <gtest/gtest.h>

#include "runtime/decimal.h"
#include "runtime/text_format.h"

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

}  // namespace
}  // namespace bk
