// Little-endian integers and fixed-size texts inside byte buffers.
//
// Every stored format of the product is built from these: each field is
// written at its own offset, one byte at a time, so the layout never depends
// on the host's byte order or on structure padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bk {

inline void put_u8(std::span<std::uint8_t> out, std::size_t offset, std::uint8_t value) { out[offset] = value; }

inline void put_u16(std::span<std::uint8_t> out, std::size_t offset, std::uint16_t value) {
  out[offset] = static_cast<std::uint8_t>(value);
  out[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void put_u32(std::span<std::uint8_t> out, std::size_t offset, std::uint32_t value) {
  out[offset] = static_cast<std::uint8_t>(value);
  out[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  out[offset + 2] = static_cast<std::uint8_t>(value >> 16);
  out[offset + 3] = static_cast<std::uint8_t>(value >> 24);
}

inline std::uint8_t get_u8(std::span<const std::uint8_t> in, std::size_t offset) { return in[offset]; }

inline std::uint16_t get_u16(std::span<const std::uint8_t> in, std::size_t offset) {
  return static_cast<std::uint16_t>(in[offset] | (in[offset + 1] << 8));
}

inline std::uint32_t get_u32(std::span<const std::uint8_t> in, std::size_t offset) {
  return static_cast<std::uint32_t>(in[offset]) | (static_cast<std::uint32_t>(in[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(in[offset + 2]) << 16) | (static_cast<std::uint32_t>(in[offset + 3]) << 24);
}

// Slot `index` of a buffer of back-to-back fixed-size records.
template <std::size_t N>
std::span<std::uint8_t, N> record_slot(std::span<std::uint8_t> buffer, std::size_t index) {
  return std::span<std::uint8_t, N>(buffer.data() + index * N, N);
}

// Writes `text` into the `size`-byte field at `offset`, zero-padded. At most
// size - 1 characters are stored so the field always keeps its terminator.
void put_text(std::span<std::uint8_t> out, std::size_t offset, std::size_t size, std::string_view text);

// Reads the text of a `size`-byte field: up to its first zero byte, or the
// whole field when a damaged file left it without one.
std::string get_text(std::span<const std::uint8_t> in, std::size_t offset, std::size_t size);
// The same text seen in place, without a copy.
std::string_view field_text(std::span<const std::uint8_t> in, std::size_t offset, std::size_t size);

}  // namespace bk
