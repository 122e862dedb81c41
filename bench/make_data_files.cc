// Writes large files for the save benchmarks, in the writers' own layout:
//   make_data_files library PATH COUNT MAX_BLOCK
//   make_data_files library-reversed PATH COUNT MAX_BLOCK  (directory order
//     the reverse of the data's order: a save reads scattered)
//   make_data_files styles  PATH COUNT MAX_BLOCK
// Block lengths are spread evenly over 1..MAX_BLOCK by a fixed sequence.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "specs/spec_library_format.h"
#include "styles/styles_file_format.h"

namespace {

// Steps the state modulo 2^32 and drops the low eight bits, which repeat with short periods in
// such a generator.
std::uint32_t next_random(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

bool write_all(std::FILE* out, const void* data, std::size_t n) { return std::fwrite(data, 1, n, out) == n; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_data_files library|library-reversed|styles PATH COUNT MAX_BLOCK\n");
    return 2;
  }
  const bool reversed = std::strcmp(argv[1], "library-reversed") == 0;
  const bool library = reversed || std::strcmp(argv[1], "library") == 0;
  const auto count = static_cast<std::size_t>(std::strtoul(argv[3], nullptr, 10));
  // MAX_BLOCK has to lie in 1..65535: it is held in 16 bits and is the divisor for the lengths
  // below.
  const auto max_block = static_cast<std::uint16_t>(std::strtoul(argv[4], nullptr, 10));
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 1;

  // Eight zero bytes hold the header's place, since the table's offset is known only after the
  // last block. The first block therefore starts at offset 8.
  std::vector<std::uint8_t> header(8, 0);
  write_all(out, header.data(), header.size());
  std::vector<std::uint8_t> block(max_block);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7);

  std::uint32_t state = 42;
  std::uint32_t offset = 8;
  const std::size_t entry_size = library ? bk::kSpecEntrySize : bk::kStyleRecordSize;
  std::vector<std::uint8_t> table(count * entry_size);
  for (std::size_t i = 0; i < count; ++i) {
    // With MAX_BLOCK 100 the first draw from state 42 is 4233649, which leaves 49 and gives length
    // 50; the second block then starts at 58.
    const auto length = static_cast<std::uint16_t>(1 + next_random(state) % max_block);
    const std::string name = (library ? "SPEC" : "STYLE") + std::to_string(i);
    if (library) {
      bk::SpecEntry entry;
      entry.name = name;
      entry.data_length = length;
      bk::encode_spec_entry(entry, offset,
                            std::span<std::uint8_t, bk::kSpecEntrySize>(table.data() + i * entry_size, entry_size));
    } else {
      bk::StyleEntry entry;
      entry.name = name;
      entry.block_length = length;
      bk::encode_style_record(entry, offset,
                              std::span<std::uint8_t, bk::kStyleRecordSize>(table.data() + i * entry_size, entry_size));
    }
    // Each block is a prefix of the same pattern, while its table entry waits in memory to be
    // written after all the blocks.
    if (!write_all(out, block.data(), length)) return 1;
    offset += length;
  }
  if (reversed) {
    // Swaps whole entries from both ends inward, so each keeps the offset of its own block: of
    // three, 0 and 2 change places and 1 stays. The test for zero keeps count - 1 from wrapping
    // around.
    for (std::size_t i = 0, j = count == 0 ? 0 : count - 1; i < j; ++i, --j) {
      std::swap_ranges(table.begin() + static_cast<std::ptrdiff_t>(i * entry_size),
                       table.begin() + static_cast<std::ptrdiff_t>((i + 1) * entry_size),
                       table.begin() + static_cast<std::ptrdiff_t>(j * entry_size));
    }
  }
  if (!write_all(out, table.data(), table.size())) return 1;
  if (library) {
    bk::SpecLibraryHeader h;
    h.count = static_cast<std::uint16_t>(count);
    // The bound given on the command line, which the longest block drawn may not reach.
    h.largest_length = max_block;
    // By now offset is just past the last block, where the table begins.
    h.directory_offset = offset;
    const auto bytes = bk::encode_spec_header(h);
    header.assign(bytes.begin(), bytes.end());
  } else {
    bk::StylesFileHeader h;
    h.records_offset = offset;
    h.style_count = static_cast<std::uint16_t>(count);
    h.max_block_length = max_block;
    const auto bytes = bk::encode_styles_header(h);
    header.assign(bytes.begin(), bytes.end());
  }
  // Goes back over the eight bytes held at the start; a longer header would run into the first
  // block.
  std::fseek(out, 0, SEEK_SET);
  write_all(out, header.data(), header.size());
  return std::fclose(out) == 0 ? 0 : 1;
}
