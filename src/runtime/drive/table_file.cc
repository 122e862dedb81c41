#include "runtime/drive/table_file.h"

#include <cerrno>

#include "runtime/text/text_format.h"

namespace bk::table_file_detail {

TableResult read_records(File& source, std::int64_t offset, std::size_t count, std::size_t record_size,
                         std::vector<std::uint8_t>& records) {
  try {
    records.resize(count * record_size);
  } catch (const std::bad_alloc&) {
    return TableResult::kNoMemory;
  }
  if (!source.seek_to(offset)) return {TableResult::kReadFailed, errno};
  const ReadResult read = source.read_fully(records);
  if (read.failed()) return {TableResult::kReadFailed, read.error};
  return read.count == records.size() ? TableResult::kDone : TableResult::kShortRead;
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

TableResult result_of(BlockCopy copied, const BlockStream& stream) {
  switch (copied) {
    case BlockCopy::kCopied: return TableResult::kDone;
    case BlockCopy::kShortRead: return TableResult::kShortRead;
    case BlockCopy::kReadFailed: return {TableResult::kReadFailed, stream.read_error()};
    default: return TableResult::kShortWrite;
  }
}

}  // namespace

TableResult TableCopy::add_block(std::int64_t offset, std::size_t length, std::int64_t target_offset) {
  return result_of(stream_->add(offset, length, target_offset), *stream_);
}

TableResult TableCopy::end_blocks(std::int64_t table_offset) {
  if (const TableResult copied = result_of(stream_->finish(), *stream_); copied != TableResult::kDone) return copied;
  return out_.seek_to(table_offset) ? TableResult::kDone : TableResult::kShortWrite;
}

TableResult TableCopy::write_records(std::span<const std::uint8_t> records) {
  return out_.write_fully(records) == records.size() ? TableResult::kDone : TableResult::kShortWrite;
}

TableResult TableCopy::finish(std::span<const std::uint8_t> header) {
  if (!out_.seek_to(0) || out_.write_fully(header) != header.size()) return TableResult::kShortWrite;
  // On the disk before it can take the file's name.
  if (!out_.sync()) return TableResult::kShortWrite;
  return TableResult::kDone;
}

}  // namespace bk::table_file_detail

namespace bk {
namespace {

// Whether the target now is what the save may replace: the file as the
// visit knows it, unchanged, or none where the visit found none. A target
// that cannot be looked at (not "no such file") is a failed read, not a
// change.
TableResult check_expected(const HeldDirectory& directory, const std::string& target,
                           const std::optional<FileInfo>& expected) {
  const std::optional<FileInfo> now = directory.platform().info_at(directory.fd(), target);
  if (!now && errno != ENOENT) return {TableResult::kReadFailed, errno};
  const bool same = now && expected ? now->same_version(*expected) : !now && !expected;
  return same ? TableResult::kDone : TableResult::kChanged;
}

// Renames `from` to `to`; where the drive answers with an error, the file
// tells: `to` bearing the file `copy` is a rename that was carried out.
int rename_judged(const HeldDirectory& directory, const std::string& from, const std::string& to,
                  const std::optional<FileInfo>& copy) {
  Platform& platform = directory.platform();
  if (platform.rename_at(directory.fd(), from, to) == 0) return 0;
  const int error = errno;
  if (copy) {
    const std::optional<FileInfo> now = platform.info_at(directory.fd(), to);
    if (now && now->same_file(*copy)) return 0;
  }
  errno = error;
  return -1;
}

// How a drive refuses to replace a file that is open somewhere.
bool is_refusal(int error) { return error == EBUSY || error == EACCES || error == EPERM || error == ETXTBSY; }

// On a drive that refuses to replace an open file, the backup a save
// replaces may be the file this visit still holds open (what the visit's
// first save replaced): it moves aside, open and without a name of its own
// once the backup is made. True when the backup is made; where it still
// cannot be, the old backup has its name back.
bool replace_held_backup(const HeldDirectory& directory, const ScratchName& kept, const std::string& backup,
                         const std::string& target, SaveSource& source) {
  const std::optional<FileInfo>& held = source.file.opened();
  const std::optional<FileInfo> there = directory.platform().info_at(directory.fd(), backup);
  if (!held || !there || !there->same_file(*held)) return false;
  ScratchName aside = ScratchName::move_aside(directory, backup, target);
  if (aside.empty()) return false;
  if (rename_judged(directory, kept.name(), backup, kept.names()) != 0) {
    if (rename_judged(directory, aside.name(), backup, aside.names()) == 0) aside.release();
    return false;
  }
  if (!aside.remove()) source.hold = std::move(aside);
  return true;
}

// Keeps the previous file, `kept`, under `backup`; where that fails, under
// a name of its own beside it, never one that a later save removes.
void keep_backup(const HeldDirectory& directory, ScratchName& kept, const std::string& backup,
                 const std::string& target, SaveSource& source) {
  if (rename_judged(directory, kept.name(), backup, kept.names()) == 0 ||
      (is_refusal(errno) && replace_held_backup(directory, kept, backup, target, source))) {
    kept.release();
    return;
  }
  if (std::string fallback = kept_backup_name(directory, kept.name(), backup); !fallback.empty()) {
    kept.release();
    source.backup_kept_as = std::move(fallback);
    return;
  }
  source.backup_missed = true;
}

// Gives the copy the target's name: 0, or the error of the rename that
// failed (the target then as it was). Some network drives (SMB) refuse to
// replace a file that is open, this visit's own open too. The rename is
// tried with the source open, which every other drive allows; where it is
// refused, the source lives on under a name of its own, closed, and the
// rename is tried again. The backup's second name, `kept`, serves as that
// name where there is one: the file then lives on as the backup, which
// the next save moves aside before it replaces it. Where no such name can
// be made (a full disk without links), the source stays open as it is.
int rename_into_place(const HeldDirectory& directory, ScratchName& copy, const std::string& target, SaveSource& source,
                      const ScratchName& kept) {
  Platform& platform = directory.platform();
  int rename_error = 0;
  const auto rename_copy = [&] {
    // Whether the target now bears the copy tells whether a rename
    // answered with an error was carried out.
    const bool done = rename_judged(directory, copy.name(), target, copy.names()) == 0;
    rename_error = done ? 0 : errno;
    return done;
  };
  ScratchName own_hold;
  const ScratchName* hold = nullptr;
  std::optional<FileInfo> held;
  bool renamed = rename_copy();
  if (!renamed && source.is_target && source.file.is_open() && is_refusal(rename_error)) {
    if (kept.empty()) own_hold = ScratchName::keep_copy_of(directory, target, source.expected);
    const ScratchName& name = kept.empty() ? own_hold : kept;
    if (!name.empty() && (held = name.names())) {
      hold = &name;
      (void)source.file.close();
      renamed = rename_copy();
    } else {
      own_hold.remove();
    }
  }
  if (renamed) {
    copy.release();
    source.is_target = false;
    // Best effort: the new name is in place, a directory that cannot be
    // flushed (some network drives) changes nothing of that.
    (void)platform.sync(directory.fd());
  }
  if (held) {
    source.file = File::open_at(platform, directory.fd(), hold->name(), OpenMode::kRead);
    const std::optional<FileInfo>& reopened = source.file.opened();
    if (!reopened || !reopened->same_file(*held)) (void)source.file.close();
    // A rename that failed left the file in place: the next save holds it
    // aside again before its rename.
    source.is_target = !renamed;
    // Open, it stays readable without a name where the system allows that.
    if (hold == &own_hold && !own_hold.remove()) source.hold = std::move(own_hold);
  }
  return rename_error;
}

}  // namespace

TableResult replace_table_file(const HeldDirectory& directory, const std::string& target, const std::string& backup,
                               SaveSource& source, const CopyWriter& write) {
  Platform& platform = directory.platform();
  source.backup_kept_as.clear();
  source.backup_missed = false;
  source.group_not_kept = false;
  source.mode_not_kept = false;
  source.lock_fault.clear();
  const SaveLock lock(directory, target, source.expected);
  switch (lock.state()) {
    case SaveLockState::kHeld: break;
    case SaveLockState::kBusy: return TableResult::kChanged;  // another save is replacing it now
    case SaveLockState::kLockFailed: return TableResult::kLockFailed;
    case SaveLockState::kNotAFile:
      source.lock_fault = escape_text(save_lock_name(target)) + " is " + lock_file_fault(directory, target);
      return TableResult::kLockFailed;
    case SaveLockState::kUnavailable: return TableResult::kCreateFailed;
  }
  remove_leftovers(directory, target);
  if (const TableResult expected = check_expected(directory, target, source.expected); expected != TableResult::kDone) {
    return expected;
  }
  // The file held aside for a refused rename could not be opened again:
  // it still bears the target's name (the rename was not made) and is
  // opened by it, as a fresh visit would open it, once it is still the
  // file the visit opened.
  if (!source.file.is_open() && source.is_target && source.expected) {
    source.file = File::open_at(platform, directory.fd(), target, OpenMode::kRead);
    if (!source.file.is_open()) return {TableResult::kReadFailed, errno};
    if (!source.file.opened() || !source.file.opened()->same_version(*source.expected)) {
      (void)source.file.close();
      return TableResult::kChanged;
    }
  }

  File out;
  const std::uint32_t permissions = source.expected ? source.expected->permissions & 0666 : File::kEverybody;
  ScratchName copy = ScratchName::create(directory, target, permissions, out);
  if (copy.empty()) return TableResult::kCreateFailed;
  // A copy that cannot get the group, or even the permissions, of the file
  // it replaces is saved all the same (the workstations may still reach
  // it by its mode); the trail says so.
  if (source.expected) {
    const Ownership given = out.copy_ownership(*source.expected);
    source.group_not_kept = given == Ownership::kGroupNotKept;
    source.mode_not_kept = given == Ownership::kModeNotSet;
  }
  if (const TableResult written = write(source.file, out); written != TableResult::kDone) return written;
  // The copy is flushed: a close that fails now changes nothing of what is
  // on the disk.
  (void)out.close();

  // A backup that cannot be made now is told after the save. The target is
  // as expected: what a second name of it names.
  ScratchName kept = backup.empty() || !source.expected ? ScratchName()
                                                        : ScratchName::keep_copy_of(directory, target, source.expected);
  if (!backup.empty() && source.expected && kept.empty()) source.backup_missed = true;
  const int rename_error = rename_into_place(directory, copy, target, source, kept);
  const bool renamed = rename_error == 0;
  if (!renamed) {
    source.backup_missed = false;
    return rename_error == EBUSY ? TableResult::kTargetOpen : TableResult::kRenameFailed;
  }
  if (!kept.empty()) keep_backup(directory, kept, backup, target, source);
  // The file is the copy now: what the next save must find, as the drive
  // shows it once closed (some set its time at the close). Where it cannot
  // be looked at, the copy as made, which the next save finds changed
  // rather than replace what it does not know.
  const std::optional<FileInfo> now = platform.info_at(directory.fd(), target);
  source.expected = now ? now : copy.names();
  return TableResult::kDone;
}

}  // namespace bk
