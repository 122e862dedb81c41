/*
 * Steps a linear congruential generator once per byte, XORing in bits 16 to 23.
 */
#include "runtime/password_transform.h"

namespace bk {

void transform_password(std::span<std::uint8_t> field, std::uint32_t key) {
  std::uint32_t state = key;
  for (auto& byte : field) {
    state = state * 1103515245u + 12345u;
    byte ^= static_cast<std::uint8_t>((state >> 16) & 0xFF);
  }
}

}  // namespace bk
