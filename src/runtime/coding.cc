/*
 * Stores text in fixed-size, zero-padded fields and reads it back up to the first zero byte, or
 * the whole field where there is none.
 */
#include "runtime/coding.h"

#include <algorithm>

namespace bk {

void put_text(std::span<std::uint8_t> out, std::size_t offset, std::size_t size, std::string_view text) {
  auto field = out.subspan(offset, size);
  std::fill(field.begin(), field.end(), std::uint8_t{0});
  // Longer text is cut so that a zero remains: a field of 8 keeps 7 characters.
  const std::size_t n = std::min(text.size(), size == 0 ? 0 : size - 1);
  std::copy_n(text.begin(), n, field.begin());
}

std::string get_text(std::span<const std::uint8_t> in, std::size_t offset, std::size_t size) {
  auto field = in.subspan(offset, size);
  auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return std::string(field.begin(), end);
}

}  // namespace bk
