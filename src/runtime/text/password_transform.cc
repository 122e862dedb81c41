#include "runtime/text/password_transform.h"

namespace bk {

void transform_password(std::span<std::uint8_t> field, std::uint32_t key) {
  std::uint32_t state = key;
  for (auto& byte : field) {
    state = next_stream_state(state);
    byte ^= stream_byte(state);
  }
}

}  // namespace bk
