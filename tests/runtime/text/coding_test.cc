/*
 * Checks how integers and texts are laid out in fixed fields of a byte record, each addressed by
 * its offset.
 */
#include "runtime/text/coding.h"

#include <gtest/gtest.h>

#include <array>

namespace bk {
namespace {

TEST(Coding, IntegersAreLittleEndianAtTheirOffset) {
  std::array<std::uint8_t, 8> bytes{};
  put_u16(bytes, 1, 0xA1B2);
  put_u32(bytes, 3, 0x11223344);
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 8>{0, 0xB2, 0xA1, 0x44, 0x33, 0x22, 0x11, 0}));
  EXPECT_EQ(get_u16(bytes, 1), 0xA1B2);
  EXPECT_EQ(get_u32(bytes, 3), 0x11223344u);
  put_u32(bytes, 0, 0xFFFFFFFF);
  EXPECT_EQ(get_u32(bytes, 0), 0xFFFFFFFFu);
}

TEST(Coding, TextFieldsKeepTheirTerminatorAndPadWithZeros) {
  // The 0xEE fill makes a write outside the field visible: both outer bytes must survive.
  std::array<std::uint8_t, 6> bytes;
  bytes.fill(0xEE);
  put_text(bytes, 1, 4, "abcdef");  // only 3 characters fit beside the terminator
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 6>{0xEE, 'a', 'b', 'c', 0, 0xEE}));
  // The shorter text must also clear the b and c left by the longer one.
  put_text(bytes, 1, 4, "x");
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 6>{0xEE, 'x', 0, 0, 0, 0xEE}));
  EXPECT_EQ(get_text(bytes, 1, 4), "x");
}

// The field covers b to d; the e behind it must not be read.
TEST(Coding, TextWithoutTerminatorIsCutAtItsField) {
  const std::array<std::uint8_t, 5> bytes{'a', 'b', 'c', 'd', 'e'};
  EXPECT_EQ(get_text(bytes, 1, 3), "bcd");
}

}  // namespace
}  // namespace bk
