#pragma once

#include <cstdint>
#include <span>

namespace bk {

// Hides or reveals a stored password in place: a keyed byte stream XORed over
// the field, so the same call with the same key undoes it. The front end that
// shares the user file uses the same stream. It keeps a password from a
// casual look at the file and nothing more; the file's permissions protect it.
void transform_password(std::span<std::uint8_t> field, std::uint32_t key);

// The stream's next state, and the byte it XORs over the next byte of the
// field: the first byte of a field hidden with `key` is XORed with
// stream_byte(next_stream_state(key)).
constexpr std::uint32_t next_stream_state(std::uint32_t state) { return state * 1103515245u + 12345u; }
constexpr std::uint8_t stream_byte(std::uint32_t state) { return static_cast<std::uint8_t>((state >> 16) & 0xFF); }

}  // namespace bk
