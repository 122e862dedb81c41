// Data files of the table kind: a fixed header, data blocks anywhere, and a
// table of fixed-size records, each naming one block by offset and length.
// The styles file and the spec libraries are of this kind. Loading reads
// the records; saving writes a compacted copy (the kept blocks back to back
// after the header, then their records) under a scratch name, flushes it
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
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/drive/block_copy.h"
#include "runtime/drive/file.h"
#include "runtime/drive/held_directory.h"
#include "runtime/drive/shared_save.h"
#include "runtime/text/coding.h"
#include "runtime/text/outcome.h"

namespace bk {

// What a load or a save of a table file came to, with the system's error
// where a read failed (kReadFailed): the error travels inside the result.
struct TableResultKinds {
  enum Kind {
    kDone,
    kNoMemory,
    kCreateFailed,  // the temporary file (or the save's lock file) could not be made
    kShortRead,     // the table, or a block being copied, lies past the end of the file: it is damaged
    kReadFailed,    // the drive answered a read with an error (or with less than the file holds): nothing was written
    kShortWrite,    // a write or the flush of the temporary file failed
    kRenameFailed,  // the new copy could not take the file's name; the file is as it was
    // The file was replaced or changed since it was opened, or another save
    // of it is running: nothing was written.
    kChanged,
    kLockFailed,  // the lock service refused the save lock (no other holder): nothing was written
    // The drive refused to replace a file that another client holds open
    // (EBUSY, as SMB servers do): the file is as it was.
    kTargetOpen,
  };
};
class TableResult : public TableResultKinds, public Outcome<TableResultKinds::Kind> {
 public:
  using Outcome::Outcome;
};

namespace table_file_detail {

// Reads `count` records of `record_size` bytes from `offset` of `source`.
TableResult read_records(File& source, std::int64_t offset, std::size_t count, std::size_t record_size,
                         std::vector<std::uint8_t>& records);

// Calls `each(index, bytes)` for the `count` records of `RecordSize` bytes
// at `offset` of `source`, read in pieces of 4 096 records (about 1 MiB on
// a network drive, where each read is a round trip): a table of thousands
// is never held twice.
template <std::size_t RecordSize, class Each>
TableResult for_each_record(File& source, std::int64_t offset, std::size_t count, Each each) {
  constexpr std::size_t kRecordsPerRead = 4096;
  const std::size_t per_read = source.records_per_read(RecordSize, kRecordsPerRead);
  std::vector<std::uint8_t> records;
  for (std::size_t first = 0; first < count; first += per_read) {
    const std::size_t n = std::min(per_read, count - first);
    const TableResult read =
        read_records(source, offset + static_cast<std::int64_t>(first * RecordSize), n, RecordSize, records);
    if (read != TableResult::kDone) return read;
    for (std::size_t k = 0; k < n; ++k) each(first + k, record_slot<RecordSize>(records, k));
  }
  return TableResult::kDone;
}

// The new copy of a save, written into `out`: placeholder bytes where the
// header goes, the blocks of the source one after another, the records,
// and the real header over the placeholder last, so an incomplete copy
// never carries a valid header.
class TableCopy {
 public:
  TableCopy(File& source, File& out, std::size_t copy_buffer) : source_(source), out_(out), copy_buffer_(copy_buffer) {}

  [[nodiscard]] TableResult begin(std::size_t header_size);
  // The block at `offset` of the source goes to `target_offset` of the copy.
  [[nodiscard]] TableResult add_block(std::int64_t offset, std::size_t length, std::int64_t target_offset);
  // Copies what is still queued; the records follow from `table_offset` on.
  [[nodiscard]] TableResult end_blocks(std::int64_t table_offset);
  // The next records, after those written before.
  [[nodiscard]] TableResult write_records(std::span<const std::uint8_t> records);
  // Writes the header and flushes the copy to the disk.
  [[nodiscard]] TableResult finish(std::span<const std::uint8_t> header);

 private:
  File& source_;
  File& out_;
  std::size_t copy_buffer_;
  std::vector<std::uint8_t> buffer_;
  std::optional<BlockStream> stream_;
};

}  // namespace table_file_detail

// Fills `entries` from the records of `source` that `header` describes.
template <class Layout>
[[nodiscard]] TableResult load_table(File& source, const typename Layout::Header& header,
                                     std::vector<typename Layout::Entry>& entries) {
  const std::size_t count = Layout::record_count(header);
  try {
    entries.clear();
    entries.reserve(count);
    const TableResult read = table_file_detail::for_each_record<Layout::kRecordSize>(
        source, Layout::table_offset(header), count,
        [&](std::size_t, std::span<std::uint8_t, Layout::kRecordSize> bytes) {
          entries.push_back(Layout::decode_record(bytes));
        });
    if (read != TableResult::kDone) entries.clear();
    return read;
  } catch (const std::bad_alloc&) {
    entries.clear();
    return TableResult::kNoMemory;
  }
}

// Writes the compacted copy of `entries` (blocks read from `source`, the
// file as loaded with `loaded`) into `out`, an empty file open for writing,
// and flushes it to the disk.
template <class Layout>
[[nodiscard]] TableResult write_table(File& out, File& source, const typename Layout::Header& loaded,
                                      const std::vector<typename Layout::Entry>& entries) {
  table_file_detail::TableCopy copy(source, out, Layout::largest_block(loaded));
  if (const TableResult begun = copy.begin(Layout::kHeaderSize); begun != TableResult::kDone) return begun;
  // The blocks go in the copy's order: those that follow each other in the
  // source join into one run copied in the kernel (a file as the writer
  // made it is one run); the others are gathered and written in large
  // pieces, so a file whose table is in another order than its blocks
  // costs one read call per block, not a seek and a copy.
  std::uint32_t running = Layout::kHeaderSize;
  std::size_t kept = 0;
  for (const auto& e : entries) {
    if (Layout::deleted(e)) continue;
    const TableResult added = copy.add_block(Layout::block_offset(e), Layout::block_length(e), running);
    if (added != TableResult::kDone) return added;
    running += Layout::block_length(e);
    ++kept;
  }
  const std::uint32_t table_offset = running;
  if (const TableResult ended = copy.end_blocks(table_offset); ended != TableResult::kDone) return ended;
  // The records, where each block went, a piece of about 1 MiB at a time:
  // a table of thousands is never held whole a second time.
  // Not cleared first: the encoder writes each record whole.
  constexpr std::size_t kPieceRecords = kDrivePieceBytes / Layout::kRecordSize;
  const std::size_t piece_size = std::min(kept, kPieceRecords) * Layout::kRecordSize;
  std::unique_ptr<std::uint8_t[]> piece_bytes;
  try {
    piece_bytes = std::make_unique_for_overwrite<std::uint8_t[]>(piece_size);
  } catch (const std::bad_alloc&) {
    return TableResult::kNoMemory;
  }
  const std::span<std::uint8_t> piece(piece_bytes.get(), piece_size);
  running = Layout::kHeaderSize;
  std::size_t in_piece = 0;
  for (const auto& e : entries) {
    if (Layout::deleted(e)) continue;
    Layout::encode_record(e, running, record_slot<Layout::kRecordSize>(piece, in_piece++));
    running += Layout::block_length(e);
    if (in_piece * Layout::kRecordSize == piece.size()) {
      if (const TableResult written = copy.write_records(piece); written != TableResult::kDone) return written;
      in_piece = 0;
    }
  }
  if (const TableResult written = copy.write_records(piece.first(in_piece * Layout::kRecordSize));
      written != TableResult::kDone) {
    return written;
  }
  const auto header = Layout::encode_header(Layout::rewritten(loaded, table_offset, static_cast<std::uint16_t>(kept)));
  return copy.finish(header);
}

// The file a visit copies its blocks from, and what the visit knows of the
// file that its saves replace.
struct SaveSource {
  // The hold's name, where it could not be removed while open; declared
  // first, so that it is removed after the file has been closed.
  ScratchName hold;
  File file;  // the file as the visit opened it: under its own name, or later under a hold
  // What the target must still be when a save begins (the file as opened,
  // then as this visit's last save left it); nothing: there must be none.
  std::optional<FileInfo> expected;
  bool is_target = true;  // `file` still bears the target's name
  // After a save that replaced the file but could not make its backup:
  // where the previous file is kept instead (a name of its own, never a
  // scratch name that a later save removes), or empty with
  // `backup_missed` when it could not be kept at all.
  std::string backup_kept_as;
  bool backup_missed = false;
  // The last save's copy could not be given the group of the file it
  // replaced.
  bool group_not_kept = false;
  // Nor even its permissions: the copy has what a new file gets.
  bool mode_not_kept = false;
  // The last save found its lock file's name taken by what no save can
  // lock (a link, FIFO or directory): the notice that says what it is.
  std::string lock_fault;
};

// Writes the new copy into `out` from `source`.
using CopyWriter = std::function<TableResult(File& source, File& out)>;

// Replaces the file `target` of `directory` by a complete new copy, as several administrators may
// at once (see runtime/drive/shared_save.h): under the save lock, only while the
// target is still `source.expected`; the copy gets the permissions, owner
// and group of the file it replaces, is flushed, and takes the name in one
// step, with no descriptor open on the replaced file; the directory is
// flushed after. With a `backup` name, the replaced file is kept under it
// (a link, or a copy where links are refused), never as a second name of
// the live file; where that name cannot be given, under `backup.XXXXXX`
// (see SaveSource). A reply lost is judged by the file: a rename answered
// with an error that the target shows carried out (the copy's device and
// inode) is a save done. The source stays readable for later saves, also
// after its name has gone. Every name is one of `directory`.
[[nodiscard]] TableResult replace_table_file(const HeldDirectory& directory, const std::string& target,
                                             const std::string& backup, SaveSource& source, const CopyWriter& write);

// An open table file and its working copy: the base of an editor's visit.
// The file as opened stays the only source of blocks for every save of the
// visit, also after a save has put a new file in its place.
template <class Layout>
class TableFile {
 public:
  using Header = typename Layout::Header;
  using Entry = typename Layout::Entry;

  // In table order; an editor changes, moves and marks them deleted.
  std::vector<Entry> entries;
  bool unsaved = false;  // edits not saved yet

 protected:
  TableFile(HeldDirectory directory, File source, const Header& header)
      : platform_(directory.platform()), directory_(std::move(directory)), header_(header) {
    source_.expected = source.opened() ? source.opened() : source.info();
    source_.file = std::move(source);
  }

  [[nodiscard]] TableResult load() { return load_table<Layout>(source_.file, header_, entries); }
  // Saves the entries as `target` of the visit's directory, keeping the
  // replaced file as `backup` unless that is empty; a saved table has no
  // unsaved edits.
  [[nodiscard]] TableResult save_as(const std::string& target, const std::string& backup = {}) {
    const TableResult result = replace_table_file(directory_, target, backup, source_, [this](File& from, File& out) {
      return write_table<Layout>(out, from, header_, entries);
    });
    if (result == TableResult::kDone) unsaved = false;
    return result;
  }

  // What the last save found of the backup (SaveSource).
  const SaveSource& save_source() const { return source_; }

 public:
  // After a save refused for its lock file (error 15): the notice of what
  // took the lock's name ("NAME.lck is a directory, not a save lock: …").
  std::optional<std::string> lock_refusal_notice() const {
    if (source_.lock_fault.empty()) return std::nullopt;
    return source_.lock_fault;
  }

 protected:
  // What the trail adds to a save's line: a group that could not be kept.
  std::string save_trail_note() const {
    if (source_.mode_not_kept) return ", its permissions could not be kept: check who may read and write it";
    return source_.group_not_kept ? ", its group could not be kept: check who may write it" : "";
  }

  // The directory the file was opened in, held for the visit.
  const HeldDirectory& directory() const { return directory_; }

  Platform& platform_;

 private:
  HeldDirectory directory_;
  SaveSource source_;
  Header header_;
};

}  // namespace bk
