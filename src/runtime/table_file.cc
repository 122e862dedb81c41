#include "runtime/table_file.h"

#include "runtime/paths.h"

namespace bk::table_file_detail {

TableResult read_records(File& source, std::int64_t offset, std::size_t count, std::size_t record_size,
                         std::vector<std::uint8_t>& records) {
  try {
    records.resize(count * record_size);
  } catch (const std::bad_alloc&) {
    return TableResult::kNoMemory;
  }
  if (!source.seek_to(offset) || source.read_fully(records) != records.size()) return TableResult::kShortRead;
  return TableResult::kDone;
}

TableResult TableCopy::begin(std::size_t header_size) {
  const std::vector<std::uint8_t> placeholder(header_size, 0);
  if (out_.write_fully(placeholder) != placeholder.size()) return TableResult::kShortWrite;
  try {
    // The copy buffer of the format: its largest block. Blocks longer than
    // the header claims (a damaged file) are copied in pieces of it.
    buffer_.resize(copy_buffer_);
  } catch (const std::bad_alloc&) {
    return TableResult::kNoMemory;
  }
  stream_.emplace(source_, out_, buffer_);
  return TableResult::kDone;
}

namespace {

TableResult result_of(BlockCopy copied) {
  switch (copied) {
    case BlockCopy::kCopied: return TableResult::kDone;
    case BlockCopy::kShortRead: return TableResult::kShortRead;
    default: return TableResult::kShortWrite;
  }
}

}  // namespace

TableResult TableCopy::add_block(std::int64_t offset, std::size_t length, std::int64_t target_offset) {
  return result_of(stream_->add(offset, length, target_offset));
}

TableResult TableCopy::finish(std::int64_t table_offset, std::span<const std::uint8_t> records,
                              std::span<const std::uint8_t> header) {
  if (const TableResult copied = result_of(stream_->finish()); copied != TableResult::kDone) return copied;
  if (!out_.seek_to(table_offset) || out_.write_fully(records) != records.size()) return TableResult::kShortWrite;
  if (!out_.seek_to(0) || out_.write_fully(header) != header.size()) return TableResult::kShortWrite;
  // On the disk before it can take the file's name.
  if (!out_.sync()) return TableResult::kShortWrite;
  return TableResult::kDone;
}

}  // namespace bk::table_file_detail

namespace bk {
namespace {

// The target now is what the save may replace: the file as the visit knows
// it, unchanged, or none where the visit found none.
bool still_expected(Platform& platform, const std::string& target, const std::optional<FileInfo>& expected) {
  const std::optional<FileInfo> now = platform.info_of(target);
  if (!now || !expected) return !now && !expected;
  return now->same_version(*expected);
}

std::string directory_of(const std::string& path) {
  const std::string directory = split_path(path).directory;
  return directory.empty() ? "." : directory;
}

}  // namespace

TableResult replace_table_file(Platform& platform, const std::string& target, const std::string& backup,
                               SaveSource& source, const CopyWriter& write) {
  const SaveLock lock(platform, target, source.expected);
  switch (lock.state()) {
    case SaveLockState::kHeld: break;
    case SaveLockState::kBusy: return TableResult::kChanged;  // another save is replacing it now
    case SaveLockState::kLockFailed: return TableResult::kLockFailed;
    case SaveLockState::kUnavailable: return TableResult::kCreateFailed;
  }
  remove_leftovers(platform, target);
  if (!still_expected(platform, target, source.expected)) return TableResult::kChanged;

  File out;
  const std::uint32_t permissions = source.expected ? source.expected->permissions & 0666 : File::kEverybody;
  ScratchName copy = ScratchName::create(platform, target, permissions, out);
  if (copy.empty()) return TableResult::kCreateFailed;
  if (source.expected) (void)out.copy_ownership(*source.expected);
  if (const TableResult written = write(source.file, out); written != TableResult::kDone) return written;
  if (!out.close()) return TableResult::kShortWrite;

  // A backup that cannot be made leaves the old one; the save goes on.
  ScratchName kept = backup.empty() || !source.expected ? ScratchName() : ScratchName::keep_copy_of(platform, target);
  // Nothing may hold the replaced file open at the rename (some network
  // drives refuse it), so the source lives on under a name of its own.
  // Where no such name can be made (a full disk without links), the source
  // stays open as it is, which a local disk allows.
  ScratchName hold;
  std::optional<FileInfo> held;
  if (source.is_target && source.file.is_open()) {
    hold = ScratchName::keep_copy_of(platform, target);
    if (!hold.empty() && (held = platform.info_of(hold.path()))) {
      (void)source.file.close();
    } else {
      hold.remove();
    }
  }
  const bool renamed = platform.rename(copy.path(), target) == 0;
  if (renamed) {
    copy.release();
    source.is_target = false;
    // Best effort: the new name is in place, a directory that cannot be
    // flushed (some network drives) changes nothing of that.
    (void)platform.sync_directory(directory_of(target));
  }
  if (held) {
    source.file = File::open(platform, hold.path(), OpenMode::kRead, Links::kRefuse);
    const std::optional<FileInfo> reopened = source.file.info();
    if (!reopened || !reopened->same_file(*held)) (void)source.file.close();
    source.is_target = false;
    // Open, it stays readable without a name where the system allows that.
    if (!hold.remove()) source.hold = std::move(hold);
  }
  if (!renamed) return TableResult::kRenameFailed;
  if (!kept.empty() && platform.rename(kept.path(), backup) == 0) kept.release();
  source.expected = platform.info_of(target);
  return TableResult::kDone;
}

}  // namespace bk
