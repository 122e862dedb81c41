// Data files of the table kind: a fixed header, data blocks anywhere, and a
// table of fixed-size records, each naming one block by offset and length.
// The styles file and the spec libraries are of this kind. Loading reads
// the records; saving writes a compacted copy (the kept blocks back to back
// after the header, then their records) under a temporary name, flushes it
// to the disk and renames it over the file in one step.
//
// A Layout describes one kind of file; its codec stays its own:
//
//   struct Layout {
//     using Header = ...;  using Entry = ...;
//     static constexpr std::size_t kHeaderSize, kRecordSize;
//     static Header decode_header(std::span<const std::uint8_t, kHeaderSize>);
//     static std::array<std::uint8_t, kHeaderSize> encode_header(const Header&);
//     static std::int64_t table_offset(const Header&);
//     static std::size_t record_count(const Header&);
//     static std::size_t largest_block(const Header&);  // the copy buffer
//     // The header of the rewritten file, as the loaded one with its table
//     // of `count` records at `table_offset`.
//     static Header rewritten(const Header& loaded, std::uint32_t table_offset, std::uint16_t count);
//     static Entry decode_record(std::span<const std::uint8_t, kRecordSize>);
//     static void encode_record(const Entry&, std::uint32_t block_offset, std::span<std::uint8_t, kRecordSize>);
//     static bool deleted(const Entry&);       // left out of a save
//     static std::uint32_t block_offset(const Entry&);
//     static std::uint16_t block_length(const Entry&);
//   };
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/block_copy.h"
#include "runtime/coding.h"
#include "runtime/file.h"

namespace bk {

enum class TableResult {
  kDone,
  kNoMemory,
  kCreateFailed,  // the temporary file could not be made
  kShortRead,     // the table, or a block being copied, ends early
  kShortWrite,    // a write, the flush or the close of the temporary file failed
  kRenameFailed,  // the new copy could not take the file's name; the file is as it was
};

namespace table_file_detail {

// Where a block of the source goes in the copy.
struct Placement {
  std::int64_t source;
  std::size_t length;
  std::int64_t target;
};

// Reads `count` records of `record_size` bytes from `offset` of `source`.
TableResult read_records(File& source, std::int64_t offset, std::size_t count, std::size_t record_size,
                         std::vector<std::uint8_t>& records);

// The temporary file of a save: placeholder bytes where the header goes,
// the blocks of the source one after another, the records, and the real
// header over the placeholder last, so an incomplete copy never carries a
// valid header.
class TableCopy {
 public:
  TableCopy(File& source, std::size_t copy_buffer) : source_(source), copy_buffer_(copy_buffer) {}

  [[nodiscard]] TableResult begin(Platform& platform, const std::string& temporary, std::size_t header_size);
  // The block at `offset` of the source goes to `target_offset` of the copy.
  [[nodiscard]] TableResult add_block(std::int64_t offset, std::size_t length, std::int64_t target_offset);
  // Writes the records at `table_offset` and the header, and flushes the
  // copy to the disk.
  [[nodiscard]] TableResult finish(std::int64_t table_offset, std::span<const std::uint8_t> records,
                                   std::span<const std::uint8_t> header);

 private:
  File& source_;
  std::size_t copy_buffer_;
  File out_;
  std::vector<std::uint8_t> buffer_;
  std::optional<BlockStream> stream_;
};

}  // namespace table_file_detail

// Fills `entries` from the records of `source` that `header` describes.
template <class Layout>
[[nodiscard]] TableResult load_table(File& source, const typename Layout::Header& header,
                                     std::vector<typename Layout::Entry>& entries) {
  std::vector<std::uint8_t> records;
  const std::size_t count = Layout::record_count(header);
  const TableResult read =
      table_file_detail::read_records(source, Layout::table_offset(header), count, Layout::kRecordSize, records);
  if (read != TableResult::kDone) return read;
  try {
    entries.clear();
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      entries.push_back(Layout::decode_record(record_slot<Layout::kRecordSize>(records, i)));
    }
  } catch (const std::bad_alloc&) {
    entries.clear();
    return TableResult::kNoMemory;
  }
  return TableResult::kDone;
}

// Writes the compacted copy of `entries` (blocks read from `source`, the
// file as loaded with `loaded`) to `temporary` and renames it to `target`;
// `before_rename` runs once the copy is complete and on the disk.
template <class Layout>
[[nodiscard]] TableResult save_table(Platform& platform, const std::string& temporary, const std::string& target,
                                     File& source, const typename Layout::Header& loaded,
                                     const std::vector<typename Layout::Entry>& entries,
                                     const std::function<void()>& before_rename = nullptr) {
  table_file_detail::TableCopy copy(source, Layout::largest_block(loaded));
  if (const TableResult begun = copy.begin(platform, temporary, Layout::kHeaderSize); begun != TableResult::kDone) {
    return begun;
  }
  // The new layout is known before any data moves, so the blocks are copied
  // in the order they lie in the source (reads in one pass, neighbours
  // joined) to their places in the copy.
  std::vector<std::uint8_t> records;
  std::vector<table_file_detail::Placement> placements;
  std::uint32_t running = Layout::kHeaderSize;
  std::size_t slot = 0;
  try {
    const auto kept = static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [](const auto& e) { return !Layout::deleted(e); }));
    records.resize(kept * Layout::kRecordSize);
    placements.reserve(kept);
    for (const auto& e : entries) {
      if (Layout::deleted(e)) continue;
      Layout::encode_record(e, running, record_slot<Layout::kRecordSize>(records, slot++));
      placements.push_back({Layout::block_offset(e), Layout::block_length(e), running});
      running += Layout::block_length(e);
    }
  } catch (const std::bad_alloc&) {
    return TableResult::kNoMemory;
  }
  std::stable_sort(placements.begin(), placements.end(),
                   [](const auto& a, const auto& b) { return a.source < b.source; });
  for (const auto& p : placements) {
    if (const TableResult added = copy.add_block(p.source, p.length, p.target); added != TableResult::kDone) {
      return added;
    }
  }
  const auto header = Layout::encode_header(Layout::rewritten(loaded, running, static_cast<std::uint16_t>(slot)));
  if (const TableResult finished = copy.finish(running, records, header); finished != TableResult::kDone) {
    return finished;
  }
  if (before_rename) before_rename();
  return platform.rename(temporary, target) == 0 ? TableResult::kDone : TableResult::kRenameFailed;
}

// An open table file and its working copy: the base of an editor's visit.
// The file stays open for the whole visit; it is the only source of blocks
// for every save, also after a save has put a new file in its place.
template <class Layout>
class TableFile {
 public:
  using Header = typename Layout::Header;
  using Entry = typename Layout::Entry;

  // In table order; an editor changes, moves and marks them deleted.
  std::vector<Entry> entries;
  bool unsaved = false;  // edits not saved yet

 protected:
  TableFile(Platform& platform, File source, const Header& header)
      : platform_(platform), source_(std::move(source)), header_(header) {}

  [[nodiscard]] TableResult load() { return load_table<Layout>(source_, header_, entries); }
  // Saves the entries through `temporary` as `target`; a saved table has
  // no unsaved edits.
  [[nodiscard]] TableResult save_as(const std::string& temporary, const std::string& target,
                                    const std::function<void()>& before_rename = nullptr) {
    const TableResult result =
        save_table<Layout>(platform_, temporary, target, source_, header_, entries, before_rename);
    if (result == TableResult::kDone) unsaved = false;
    return result;
  }

  Platform& platform_;

 private:
  File source_;
  Header header_;
};

}  // namespace bk
