// Styles files and spec libraries built byte by byte, with their layouts
// written out here again so that tests do not trust the program's codecs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bk::test {

enum class BlockLayout {
  kPacked,     // as the writers make it: blocks in order from offset 8, table last
  kScattered,  // table first, then the blocks in reverse order with gaps
};

struct TestStyle {
  std::string name;
  std::uint16_t type = 0;
  std::uint16_t category = 0;
  std::uint16_t flags = 0;  // stored as given
  std::int8_t min_length = 0;
  std::int8_t max_length = 0;
  std::vector<std::uint8_t> block;
  std::uint8_t extra = 0;  // fills the uninterpreted bytes, so they can be followed
};

std::vector<std::uint8_t> styles_file_bytes(const std::vector<TestStyle>& styles, std::uint16_t max_block_length,
                                            BlockLayout layout = BlockLayout::kPacked);

struct TestSpec {
  std::string name;
  std::uint16_t flags = 0;  // stored as given
  std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> spec_library_bytes(const std::vector<TestSpec>& specs, std::uint16_t largest_length,
                                             BlockLayout layout = BlockLayout::kPacked);

// `n` bytes that differ from block to block: `seed`, seed + 1, ...
std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed);

// The files that a save writes of these entries: packed in table order, the
// flag bits that the format does not keep written as 0 (styles keep the
// autostyle bit, specifications bits 0 to 2).
std::vector<std::uint8_t> saved_styles(std::vector<TestStyle> styles, std::uint16_t max_block_length);
std::vector<std::uint8_t> saved_library(std::vector<TestSpec> specs, std::uint16_t largest_length);

// Four styles of every kind of field, for the save tests: stored with flag
// bits that a save drops, "Beta" with an empty block; a file of them is
// laid out scattered, with a header that claims a larger block (1 000)
// than any.
std::vector<TestStyle> four_styles();
inline constexpr std::uint16_t kFourStylesMaxBlock = 1000;
// Three specifications, likewise; the largest length claimed is 4 000.
std::vector<TestSpec> three_specs();
inline constexpr std::uint16_t kThreeSpecsLargest = 4000;

// `entries` without those named `name`.
template <class Entry>
std::vector<Entry> without(std::vector<Entry> entries, const std::string& name) {
  std::erase_if(entries, [&](const Entry& e) { return e.name == name; });
  return entries;
}

}  // namespace bk::test
