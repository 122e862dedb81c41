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
void encode_spec_entry(const SpecEntry& entry, std::uint32_t data_offset, std::span<std::uint8_t, kSpecEntrySize> out);
SpecEntry decode_spec_entry(std::span<const std::uint8_t, kSpecEntrySize> bytes);

// A spec library as a table file (runtime/drive/table_file.h): the directory
// entries name the data blocks.
struct SpecLibraryLayout {
  using Header = SpecLibraryHeader;
  using Entry = SpecEntry;
  static constexpr std::size_t kHeaderSize = kSpecHeaderSize;
  static constexpr std::size_t kRecordSize = kSpecEntrySize;
  // Where a record keeps its name, terminator included.
  static constexpr std::size_t kNameOffset = spec_entry_layout::kNameOffset, kNameSize = spec_entry_layout::kNameSize;
  // Where it keeps its block's offset (32 bits) and length (16 bits).
  static constexpr std::size_t kBlockOffsetOffset = spec_entry_layout::kDataOffsetOffset,
                               kBlockLengthOffset = spec_entry_layout::kDataLengthOffset;

  static Header decode_header(std::span<const std::uint8_t, kHeaderSize> bytes) { return decode_spec_header(bytes); }
  static SpecHeaderBytes encode_header(const Header& header) { return encode_spec_header(header); }
  static std::int64_t table_offset(const Header& header) { return header.directory_offset; }
  static std::size_t record_count(const Header& header) { return header.count; }
  static std::size_t largest_block(const Header& header) { return header.largest_length; }
  static Header rewritten(const Header& loaded, std::uint32_t table_offset, std::uint16_t count) {
    return {count, loaded.largest_length, table_offset};
  }
  static Entry decode_record(std::span<const std::uint8_t, kRecordSize> bytes) { return decode_spec_entry(bytes); }
  static void encode_record(const Entry& entry, std::uint32_t block_offset, std::span<std::uint8_t, kRecordSize> out) {
    encode_spec_entry(entry, block_offset, out);
  }
  static bool deleted(const Entry& entry) { return (entry.flags & kSpecDeleted) != 0; }
  static std::uint32_t block_offset(const Entry& entry) { return entry.data_offset; }
  static std::uint16_t block_length(const Entry& entry) { return entry.data_length; }
};

}  // namespace bk
