/*
 * Pins the exact bytes of the password transform, which other programs must reproduce, and checks
 * that it is its own inverse under the same key.
 */
#include "runtime/text/password_transform.h"

#include <gtest/gtest.h>

#include <array>

namespace bk {
namespace {

TEST(PasswordTransform, IsTheSharedKeyedStream) {
  // The stream the front end uses: state = state * 1103515245 + 12345,
  // byte (state >> 16) & 0xFF, starting from the key.
  std::array<std::uint8_t, 6> zeros{};
  transform_password(zeros, 0);
  EXPECT_EQ(zeros, (std::array<std::uint8_t, 6>{0x00, 0xDC, 0x04, 0x65, 0xAA, 0x1F}));
  // The zeros after the text change too, to 0x87, 0x73 and 0xAB: the transform runs over the whole
  // field and does not stop at the terminator.
  std::array<std::uint8_t, 6> text{'a', 'b', 'c', 0, 0, 0};
  transform_password(text, 1700000000u);
  EXPECT_EQ(text, (std::array<std::uint8_t, 6>{'a' ^ 0x2B, 'b' ^ 0x43, 'c' ^ 0x59, 0x87, 0x73, 0xAB}));
}

TEST(PasswordTransform, SameKeyUndoesItDifferentKeyDoesNot) {
  std::array<std::uint8_t, 24> field{'s', 'e', 'c', 'r', 'e', 't'};
  const auto clear = field;
  transform_password(field, 1700000000u);
  EXPECT_NE(field, clear);
  auto wrong = field;
  transform_password(wrong, 1700000001u);
  EXPECT_NE(wrong, clear);
  transform_password(field, 1700000000u);
  EXPECT_EQ(field, clear);
}

}  // namespace
}  // namespace bk
