// A conversion spec library: an 8-byte SpecLibraryHeader, data blocks
// anywhere in the file, and a directory of 36-byte SpecDirectoryEntries.
// Integers little-endian; offsets from the start of the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace bk {

namespace spec_header_layout {
inline constexpr std::size_t kCountOffset = 0;
inline constexpr std::size_t kLargestLengthOffset = 2;
inline constexpr std::size_t kDirectoryOffsetOffset = 4;
inline constexpr std::size_t kSize = 8;
}  // namespace spec_header_layout

namespace spec_entry_layout {
inline constexpr std::size_t kDataOffsetOffset = 0;
inline constexpr std::size_t kFlagsOffset = 4;
inline constexpr std::size_t kDataLengthOffset = 6;
inline constexpr std::size_t kNameOffset = 8, kNameSize = 28;
inline constexpr std::size_t kSize = 36;
}  // namespace spec_entry_layout

inline constexpr std::size_t kSpecHeaderSize = spec_header_layout::kSize;
inline constexpr std::size_t kSpecEntrySize = spec_entry_layout::kSize;
inline constexpr std::size_t kMaxSpecNameLength = 24;  // what the editor lets a user type

inline constexpr std::uint16_t kSpecHidden = 0x1;
inline constexpr std::uint16_t kSpecReadOnly = 0x2;
inline constexpr std::uint16_t kSpecThirdAttribute = 0x4;
inline constexpr std::uint16_t kSpecStoredFlags = kSpecHidden | kSpecReadOnly | kSpecThirdAttribute;
inline constexpr std::uint16_t kSpecDeleted = 0x8;  // in memory only

struct SpecLibraryHeader {
  std::uint16_t count = 0;
  std::uint16_t largest_length = 0;  // no block is meant to be longer
  std::uint32_t directory_offset = kSpecHeaderSize;
};

struct SpecEntry {
  std::string name;  // as stored, up to 27 characters; edits give at most 24
  std::uint16_t flags = 0;
  std::uint32_t data_offset = 0;  // in the library as it was opened
  std::uint16_t data_length = 0;
};

using SpecHeaderBytes = std::array<std::uint8_t, kSpecHeaderSize>;

SpecHeaderBytes encode_spec_header(const SpecLibraryHeader& header);
SpecLibraryHeader decode_spec_header(std::span<const std::uint8_t, kSpecHeaderSize> bytes);

// The directory entry of `entry` with its data at `data_offset`; only the
// three stored flag bits are written.
void encode_spec_entry(const SpecEntry& entry, std::uint32_t data_offset,
                       std::span<std::uint8_t, kSpecEntrySize> out);
SpecEntry decode_spec_entry(std::span<const std::uint8_t, kSpecEntrySize> bytes);

}  // namespace bk
