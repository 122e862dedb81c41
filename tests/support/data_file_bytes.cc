/*
 * Builds styles files and spec libraries in memory, as input for tests or as the expected result
 * of a save. Both builders reserve an 8-byte header, let place_blocks append the blocks and room
 * for the table, and then fill in the header and the fixed-size records from the offsets it
 * returns. The saved_ functions clear the flag bits that a save drops and build the packed layout.
 * Numbers are stored with the low byte first.
 */
#include "support/data_file_bytes.h"

#include <algorithm>

namespace bk::test {
namespace {

void put16(std::vector<std::uint8_t>& b, std::size_t o, std::uint16_t v) {
  b[o] = static_cast<std::uint8_t>(v);
  b[o + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t o, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[o + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Writes neither a terminator nor padding; a shorter name is ended by the zeros already in the
// table. The length is not checked, so a longer name runs into the bytes after its field, and the
// buffer must reach that far.
void put_name(std::vector<std::uint8_t>& b, std::size_t o, const std::string& s) {
  std::copy(s.begin(), s.end(), b.begin() + static_cast<std::ptrdiff_t>(o));
}

// Places the blocks and returns each one's offset; `table_size` bytes are
// left for the table, after the blocks or before them.
template <typename Item, typename Data>
std::vector<std::uint32_t> place_blocks(std::vector<std::uint8_t>& file, const std::vector<Item>& items, Data data,
                                        std::size_t table_size, BlockLayout layout, std::uint32_t& table_offset) {
  std::vector<std::uint32_t> offsets(items.size());
  if (layout == BlockLayout::kPacked) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      offsets[i] = static_cast<std::uint32_t>(file.size());
      // data has to return a reference: begin and end come from two separate calls, and with
      // copies they would belong to different vectors.
      file.insert(file.end(), data(items[i]).begin(), data(items[i]).end());
    }
    table_offset = static_cast<std::uint32_t>(file.size());
    // The new bytes are zero, so record bytes that the builders do not set stay 0.
    file.resize(file.size() + table_size);
  } else {
    table_offset = static_cast<std::uint32_t>(file.size());
    file.resize(file.size() + table_size);
    // Counts down without letting the unsigned index wrap. For the four styles the table fills
    // bytes 8 to 231, Delta's block is at 235, Gamma's at 240, Beta's empty one at 543 and Alpha's
    // at 546. The offsets are still returned in table order.
    for (std::size_t i = items.size(); i-- > 0;) {
      file.insert(file.end(), 3, 0xEE);  // a gap
      offsets[i] = static_cast<std::uint32_t>(file.size());
      file.insert(file.end(), data(items[i]).begin(), data(items[i]).end());
    }
  }
  return offsets;
}

}  // namespace

std::vector<std::uint8_t> styles_file_bytes(const std::vector<TestStyle>& styles, std::uint16_t max_block_length,
                                            BlockLayout layout) {
  std::vector<std::uint8_t> file(8, 0);
  std::uint32_t records = 0;
  const auto offsets = place_blocks(
      file, styles, [](const TestStyle& s) -> const std::vector<std::uint8_t>& { return s.block; }, 56 * styles.size(),
      layout, records);
  put32(file, 0, records);
  put16(file, 4, static_cast<std::uint16_t>(styles.size()));
  put16(file, 6, max_block_length);
  for (std::size_t i = 0; i < styles.size(); ++i) {
    const TestStyle& s = styles[i];
    const std::size_t r = records + 56 * i;
    put32(file, r + 0, offsets[i]);
    // Category 2 and type 12 give 0x200C. The cast drops category bits above the fourth.
    put16(file, r + 4, static_cast<std::uint16_t>((s.category << 12) | (s.type & 0xFFF)));
    put16(file, r + 6, s.flags);
    put16(file, r + 8, static_cast<std::uint16_t>(s.block.size()));
    std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(r + 10), 15, s.extra);  // extra a, b, c
    put_name(file, r + 25, s.name);
    // Written after the name, so that this byte and the two lengths win over a name that is too
    // long for its field.
    file[r + 50] = s.extra;  // extra d
    file[r + 51] = static_cast<std::uint8_t>(s.min_length);
    file[r + 52] = static_cast<std::uint8_t>(s.max_length);
  }
  return file;
}

std::vector<std::uint8_t> spec_library_bytes(const std::vector<TestSpec>& specs, std::uint16_t largest_length,
                                             BlockLayout layout) {
  std::vector<std::uint8_t> file(8, 0);
  std::uint32_t directory = 0;
  const auto offsets = place_blocks(
      file, specs, [](const TestSpec& s) -> const std::vector<std::uint8_t>& { return s.data; }, 36 * specs.size(),
      layout, directory);
  // The header's order differs from that of a styles file: count and largest length come first,
  // the table's offset last.
  put16(file, 0, static_cast<std::uint16_t>(specs.size()));
  put16(file, 2, largest_length);
  put32(file, 4, directory);
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const std::size_t e = directory + 36 * i;
    put32(file, e + 0, offsets[i]);
    put16(file, e + 4, specs[i].flags);
    put16(file, e + 6, static_cast<std::uint16_t>(specs[i].data.size()));
    put_name(file, e + 8, specs[i].name);
  }
  return file;
}

std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(n);
  // The value wraps after 255: in pattern(300, 20) byte 235 is 255 and byte 236 is 0.
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i);
  return bytes;
}

std::vector<std::uint8_t> saved_styles(std::vector<TestStyle> styles, std::uint16_t max_block_length) {
  // Alpha's 0xFF01 becomes 1 and Gamma's 0x0002 becomes 0.
  for (TestStyle& s : styles) s.flags &= 1;
  return styles_file_bytes(styles, max_block_length);
}

std::vector<std::uint8_t> saved_library(std::vector<TestSpec> specs, std::uint16_t largest_length) {
  // 0xFFF9 becomes 1, while 2 and 4 stay as they are.
  for (TestSpec& s : specs) s.flags &= 7;
  return spec_library_bytes(specs, largest_length);
}

// The values reach the limits of their fields: type 4095 is the largest in 12 bits, 127 the
// largest signed byte, and Gamma's 300-byte block has a length that needs both bytes.
std::vector<TestStyle> four_styles() {
  return {{.name = "Alpha",
           .type = 12,
           .category = 2,
           .flags = 0xFF01,
           .min_length = 3,
           .max_length = 9,
           .block = pattern(5, 10),
           .extra = 0xA1},
          {.name = "Beta", .min_length = -1, .max_length = 127, .extra = 0xB2},
          {.name = "Gamma", .type = 4095, .category = 6, .flags = 0x0002, .block = pattern(300, 20), .extra = 0xC3},
          {.name = "Delta",
           .type = 77,
           .category = 5,
           .flags = 1,
           .min_length = 1,
           .max_length = 2,
           .block = pattern(2, 30),
           .extra = 0xD4}};
}

std::vector<TestSpec> three_specs() {
  return {{"ALPHA", 0xFFF9, pattern(100, 1)}, {"BETA", 0x0002, pattern(7, 2)}, {"GAMMA", 0x0004, pattern(250, 3)}};
}

}  // namespace bk::test
