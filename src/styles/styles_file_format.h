// The styles file: an 8-byte StylesFileHeader, the styles' format blocks,
// then one 56-byte StyleRecord per style in autostyle search order. All
// numbers little-endian; no magic number, no version.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/drive/installation_names.h"

namespace bk {

inline constexpr std::string_view kStylesBackupTemporaryName = "styles.bak.new";

namespace styles_header_layout {
inline constexpr std::size_t kRecordsOffsetOffset = 0;
inline constexpr std::size_t kStyleCountOffset = 4;
inline constexpr std::size_t kMaxBlockLengthOffset = 6;
inline constexpr std::size_t kSize = 8;
}  // namespace styles_header_layout

namespace style_record_layout {
inline constexpr std::size_t kBlockOffsetOffset = 0x00;
inline constexpr std::size_t kTypeCategoryOffset = 0x04;
inline constexpr std::size_t kStyleFlagsOffset = 0x06;
inline constexpr std::size_t kBlockLengthOffset = 0x08;
inline constexpr std::size_t kExtraAOffset = 0x0A;
inline constexpr std::size_t kExtraBOffset = 0x0F;
inline constexpr std::size_t kExtraCOffset = 0x14;
inline constexpr std::size_t kExtraSize = 5;
inline constexpr std::size_t kNameOffset = 0x19, kNameSize = 25;
inline constexpr std::size_t kExtraDOffset = 0x32;
inline constexpr std::size_t kMinLengthOffset = 0x33;
inline constexpr std::size_t kMaxLengthOffset = 0x34;
inline constexpr std::size_t kSize = 56;  // the last 3 bytes are reserved
}  // namespace style_record_layout

inline constexpr std::size_t kStylesHeaderSize = styles_header_layout::kSize;
inline constexpr std::size_t kStyleRecordSize = style_record_layout::kSize;
inline constexpr std::size_t kMaxStyleNameLength = 24;
inline constexpr std::uint16_t kTypeMask = 0x0FFF;
inline constexpr std::uint16_t kAutostyleFlag = 0x0001;

struct StylesFileHeader {
  std::uint32_t records_offset = kStylesHeaderSize;
  std::uint16_t style_count = 0;
  std::uint16_t max_block_length = 0;  // the largest format block of the file
};

using Extra = std::array<std::uint8_t, style_record_layout::kExtraSize>;

// One style as the table holds it while a visit runs.
struct StyleEntry {
  std::string name;               // at most 24 characters
  std::uint16_t type = 0;         // 0 to 4 095 as stored
  std::uint16_t category = 0;     // index into kStyleCategories
  std::uint16_t style_flags = 0;  // bit 0: autostyle
  std::uint8_t extra_d = 0;
  std::int8_t min_length = 0;
  std::int8_t max_length = 0;
  Extra extra_c{}, extra_a{}, extra_b{};  // carried unchanged
  std::uint32_t block_offset = 0;         // in the file the visit opened
  std::uint16_t block_length = 0;
  bool deleted = false;
};

// The category names, by number.
inline constexpr std::array<std::string_view, 7> kStyleCategories = {"USERDEFINED", "ADDRESS", "DATE", "NUMBER",
                                                                     "OTHER",       "PHONE",   "TIME"};

using StylesHeaderBytes = std::array<std::uint8_t, kStylesHeaderSize>;
using StyleRecordBytes = std::array<std::uint8_t, kStyleRecordSize>;

StylesHeaderBytes encode_styles_header(const StylesFileHeader& header);
StylesFileHeader decode_styles_header(std::span<const std::uint8_t, kStylesHeaderSize> bytes);

// The record of `entry` with its block at `block_offset`: only the
// autostyle bit of the flags and the low 12 bits of the type are kept.
void encode_style_record(const StyleEntry& entry, std::uint32_t block_offset,
                         std::span<std::uint8_t, kStyleRecordSize> out);
StyleEntry decode_style_record(std::span<const std::uint8_t, kStyleRecordSize> bytes);

// The styles file as a table file (runtime/drive/table_file.h): the style
// records name the format blocks.
struct StylesFileLayout {
  using Header = StylesFileHeader;
  using Entry = StyleEntry;
  static constexpr std::size_t kHeaderSize = kStylesHeaderSize;
  static constexpr std::size_t kRecordSize = kStyleRecordSize;
  // Where a record keeps its name, terminator included.
  static constexpr std::size_t kNameOffset = style_record_layout::kNameOffset,
                               kNameSize = style_record_layout::kNameSize;
  // Where it keeps its block's offset (32 bits) and length (16 bits).
  static constexpr std::size_t kBlockOffsetOffset = style_record_layout::kBlockOffsetOffset,
                               kBlockLengthOffset = style_record_layout::kBlockLengthOffset;

  static Header decode_header(std::span<const std::uint8_t, kHeaderSize> bytes) { return decode_styles_header(bytes); }
  static StylesHeaderBytes encode_header(const Header& header) { return encode_styles_header(header); }
  static std::int64_t table_offset(const Header& header) { return header.records_offset; }
  static std::size_t record_count(const Header& header) { return header.style_count; }
  static std::size_t largest_block(const Header& header) { return header.max_block_length; }
  static Header rewritten(const Header& loaded, std::uint32_t table_offset, std::uint16_t count) {
    return {table_offset, count, loaded.max_block_length};
  }
  static Entry decode_record(std::span<const std::uint8_t, kRecordSize> bytes) { return decode_style_record(bytes); }
  static void encode_record(const Entry& entry, std::uint32_t block_offset, std::span<std::uint8_t, kRecordSize> out) {
    encode_style_record(entry, block_offset, out);
  }
  static bool deleted(const Entry& entry) { return entry.deleted; }
  static std::uint32_t block_offset(const Entry& entry) { return entry.block_offset; }
  static std::uint16_t block_length(const Entry& entry) { return entry.block_length; }
};

}  // namespace bk
