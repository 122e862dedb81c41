#include "runtime/text/coding.h"

#include <algorithm>
#include <cstring>

namespace bk {

void put_text(std::span<std::uint8_t> out, std::size_t offset, std::size_t size, std::string_view text) {
  auto field = out.subspan(offset, size);
  std::fill(field.begin(), field.end(), std::uint8_t{0});
  const std::size_t n = std::min(text.size(), size == 0 ? 0 : size - 1);
  std::copy_n(text.begin(), n, field.begin());
}

std::string_view field_text(std::span<const std::uint8_t> in, std::size_t offset, std::size_t size) {
  const auto field = in.subspan(offset, size);
  const auto* begin = reinterpret_cast<const char*>(field.data());
  const void* zero = std::memchr(begin, 0, size);
  return {begin, zero == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(zero) - begin)};
}

std::string get_text(std::span<const std::uint8_t> in, std::size_t offset, std::size_t size) {
  return std::string(field_text(in, offset, size));
}

}  // namespace bk
