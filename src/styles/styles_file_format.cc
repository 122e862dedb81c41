/*
 * Translates the styles file's header and records between their in-memory structs and fixed byte
 * layouts. Encoders and decoders take their positions from the same offset constants, so both
 * directions must change together. Values outside the stored bits are masked off without an error,
 * and decoding checks nothing: judging counts and offsets is left to the caller.
 */
#include "styles/styles_file_format.h"

#include <algorithm>

#include "runtime/text/coding.h"

namespace bk {

namespace h = styles_header_layout;
namespace r = style_record_layout;

namespace {

// No range check is made: `out` must hold five bytes from `offset` on.
void put_extra(std::span<std::uint8_t> out, std::size_t offset, const Extra& extra) {
  std::copy(extra.begin(), extra.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
}

Extra get_extra(std::span<const std::uint8_t> in, std::size_t offset) {
  Extra extra;
  std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(offset), extra.size(), extra.begin());
  return extra;
}

}  // namespace

StylesHeaderBytes encode_styles_header(const StylesFileHeader& header) {
  StylesHeaderBytes bytes{};
  put_u32(bytes, h::kRecordsOffsetOffset, header.records_offset);
  put_u16(bytes, h::kStyleCountOffset, header.style_count);
  put_u16(bytes, h::kMaxBlockLengthOffset, header.max_block_length);
  return bytes;
}

StylesFileHeader decode_styles_header(std::span<const std::uint8_t, kStylesHeaderSize> bytes) {
  StylesFileHeader header;
  header.records_offset = get_u32(bytes, h::kRecordsOffsetOffset);
  header.style_count = get_u16(bytes, h::kStyleCountOffset);
  header.max_block_length = get_u16(bytes, h::kMaxBlockLengthOffset);
  return header;
}

// The block's position comes from the parameter; `entry.block_offset`, its place in the file that
// was opened, is not used here.
void encode_style_record(const StyleEntry& entry, std::uint32_t block_offset,
                         std::span<std::uint8_t, kStyleRecordSize> out) {
  // No put below reaches the reserved bytes 0x35 to 0x37, so without this fill they would carry
  // whatever the caller's buffer held.
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  put_u32(out, r::kBlockOffsetOffset, block_offset);
  // Category takes the top four bits and type the low twelve: category 2 with type 5 gives 0x2005.
  // A type of 4097 would be stored as 1.
  put_u16(out, r::kTypeCategoryOffset,
          static_cast<std::uint16_t>(((entry.category & 0xF) << 12) | (entry.type & kTypeMask)));
  put_u16(out, r::kStyleFlagsOffset, static_cast<std::uint16_t>(entry.style_flags & kAutostyleFlag));
  put_u16(out, r::kBlockLengthOffset, entry.block_length);
  put_extra(out, r::kExtraAOffset, entry.extra_a);
  put_extra(out, r::kExtraBOffset, entry.extra_b);
  put_extra(out, r::kExtraCOffset, entry.extra_c);
  put_text(out, r::kNameOffset, r::kNameSize, entry.name);
  put_u8(out, r::kExtraDOffset, entry.extra_d);
  // The cast keeps the bit pattern, so -1 is stored as 0xFF and decodes to -1 again.
  put_u8(out, r::kMinLengthOffset, static_cast<std::uint8_t>(entry.min_length));
  put_u8(out, r::kMaxLengthOffset, static_cast<std::uint8_t>(entry.max_length));
}

// `deleted` keeps its default of false, as the record has no place for it.
StyleEntry decode_style_record(std::span<const std::uint8_t, kStyleRecordSize> bytes) {
  StyleEntry entry;
  entry.block_offset = get_u32(bytes, r::kBlockOffsetOffset);
  const std::uint16_t type_category = get_u16(bytes, r::kTypeCategoryOffset);
  entry.type = type_category & kTypeMask;
  entry.category = static_cast<std::uint16_t>(type_category >> 12);
  entry.style_flags = get_u16(bytes, r::kStyleFlagsOffset) & kAutostyleFlag;
  entry.block_length = get_u16(bytes, r::kBlockLengthOffset);
  entry.extra_a = get_extra(bytes, r::kExtraAOffset);
  entry.extra_b = get_extra(bytes, r::kExtraBOffset);
  entry.extra_c = get_extra(bytes, r::kExtraCOffset);
  // A name that fills its field without a terminator keeps what fits the table.
  entry.name = field_text(bytes, r::kNameOffset, r::kNameSize).substr(0, kMaxStyleNameLength);
  entry.extra_d = get_u8(bytes, r::kExtraDOffset);
  entry.min_length = static_cast<std::int8_t>(get_u8(bytes, r::kMinLengthOffset));
  entry.max_length = static_cast<std::int8_t>(get_u8(bytes, r::kMaxLengthOffset));
  return entry;
}

}  // namespace bk
