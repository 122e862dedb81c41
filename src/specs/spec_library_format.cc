#include "specs/spec_library_format.h"

#include <algorithm>

#include "runtime/text/coding.h"

namespace bk {

namespace h = spec_header_layout;
namespace e = spec_entry_layout;

SpecHeaderBytes encode_spec_header(const SpecLibraryHeader& header) {
  SpecHeaderBytes bytes{};
  put_u16(bytes, h::kCountOffset, header.count);
  put_u16(bytes, h::kLargestLengthOffset, header.largest_length);
  put_u32(bytes, h::kDirectoryOffsetOffset, header.directory_offset);
  return bytes;
}

SpecLibraryHeader decode_spec_header(std::span<const std::uint8_t, kSpecHeaderSize> bytes) {
  SpecLibraryHeader header;
  header.count = get_u16(bytes, h::kCountOffset);
  header.largest_length = get_u16(bytes, h::kLargestLengthOffset);
  header.directory_offset = get_u32(bytes, h::kDirectoryOffsetOffset);
  return header;
}

void encode_spec_entry(const SpecEntry& entry, std::uint32_t data_offset, std::span<std::uint8_t, kSpecEntrySize> out) {
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  // The block's new place comes from the caller; entry.data_offset still tells where it lay in the
  // opened library.
  put_u32(out, e::kDataOffsetOffset, data_offset);
  // The in-memory deleted bit is masked off: flags 0xB are stored as 3.
  put_u16(out, e::kFlagsOffset, static_cast<std::uint16_t>(entry.flags & kSpecStoredFlags));
  put_u16(out, e::kDataLengthOffset, entry.data_length);
  put_text(out, e::kNameOffset, e::kNameSize, entry.name);
}

SpecEntry decode_spec_entry(std::span<const std::uint8_t, kSpecEntrySize> bytes) {
  SpecEntry entry;
  entry.data_offset = get_u32(bytes, e::kDataOffsetOffset);
  entry.flags = get_u16(bytes, e::kFlagsOffset) & kSpecStoredFlags;
  entry.data_length = get_u16(bytes, e::kDataLengthOffset);
  // Cut to 27 characters, so a name written back leaves room for its terminator in the 28-byte
  // field.
  entry.name = get_text(bytes, e::kNameOffset, e::kNameSize).substr(0, e::kNameSize - 1);
  return entry;
}

}  // namespace bk
