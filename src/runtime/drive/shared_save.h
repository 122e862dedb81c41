// What lets several administrators save the same data file: a save lock
// held for the whole save on a file that is never replaced, and scratch
// files whose names belong to one save alone.
//
// A data file `T` is replaced by renaming a complete new copy over it. Every
// save of `T` takes a write lock on the first byte of `T.lck` before it
// looks at `T` and keeps it until the new copy has taken the name, so two
// saves never overlap; each checks under the lock that `T` is still the
// file its editor opened. The copy, the backup in the making and the hold
// of the old file are named `T.XXXXXX.tmp` (six letters or digits), created
// exclusively: no save ever truncates or reuses another's file, and
// whatever such names are found under the lock were left by saves that
// ended before they finished.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/drive/file.h"
#include "runtime/drive/held_directory.h"

namespace bk {

// The lock file of saves of `target`.
std::string save_lock_name(const std::string& target);

// True when `name` (a name without directory) is one of the scratch names
// of saves of `target_name` (a name without directory): `T.XXXXXX.tmp`,
// six letters of either case or digits, as every writer of these files
// makes them. The one rule of what a save may leave behind.
bool is_scratch_name_of(const std::string& target_name, const std::string& name);
// The target whose scratch name `name` is, or empty when it is none.
std::string scratch_target_of(const std::string& name);

// Gives the file named `kept` (a scratch name) in `directory` a name of its
// own beside it, `backup.XXXXXX`, that no save takes for a leftover: where
// a save could not make its backup, the previous file is kept there. The
// name, or empty when none could be given (the file then stays at `kept`).
std::string kept_backup_name(const HeldDirectory& directory, const std::string& kept, const std::string& backup);
// True when `name` is such a name of `backup_name` (names without directory).
bool is_kept_backup_name_of(const std::string& backup_name, const std::string& name);

// kBusy: another save holds it; kLockFailed: the lock service refused it
// (no other holder); kNotAFile: the name is taken by a link, FIFO or
// directory, which no save locks; kUnavailable: the lock file cannot be
// opened or made.
enum class SaveLockState { kHeld, kBusy, kLockFailed, kNotAFile, kUnavailable };

// The save lock of one save of the file `target` of `directory`. Opening
// the lock file creates it when it is missing, with the permissions, owner
// and group of `like` where given, so that whoever may save the data file
// may take its lock.
class SaveLock {
 public:
  SaveLock(const HeldDirectory& directory, const std::string& target, const std::optional<FileInfo>& like);
  ~SaveLock();
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  SaveLockState state() const { return state_; }

 private:
  File file_;
  SaveLockState state_ = SaveLockState::kUnavailable;
};

// What the lock file of `target` in `directory` is when it is no regular
// file ("a symbolic link, not a save lock: ...", names escaped), or empty.
std::string lock_file_fault(const HeldDirectory& directory, const std::string& target);

// A scratch file of a save, a name in a held directory, removed when this
// goes out of scope unless it was given another name or kept.
class ScratchName {
 public:
  ScratchName() = default;
  ScratchName(const HeldDirectory& directory, std::string name, std::optional<FileInfo> names = {})
      : platform_(&directory.platform()), at_(directory.fd()), name_(std::move(name)), names_(names) {}
  ~ScratchName() { remove(); }
  ScratchName(ScratchName&& other) noexcept;
  ScratchName& operator=(ScratchName&& other) noexcept;
  ScratchName(const ScratchName&) = delete;
  ScratchName& operator=(const ScratchName&) = delete;

  // Creates a new file under a fresh scratch name of `target`, with
  // `permissions` less the umask; the name is empty when none could be made.
  static ScratchName create(const HeldDirectory& directory, const std::string& target, std::uint32_t permissions,
                            File& out);
  // A second name for the file `target` names now, or a complete copy of it
  // where links are refused; empty when neither could be made. `target_is`
  // is what the target was found to be under the save lock (the file a
  // second name then names too).
  static ScratchName keep_copy_of(const HeldDirectory& directory, const std::string& target,
                                  const std::optional<FileInfo>& target_is);
  // Gives the file `name` names a fresh scratch name of `target` in its
  // place (under the target's save lock, so no other save takes it
  // meanwhile); empty when it could not be moved.
  static ScratchName move_aside(const HeldDirectory& directory, const std::string& name, const std::string& target);

  bool empty() const { return name_.empty(); }
  // The name inside its directory.
  const std::string& name() const { return name_; }
  // The file the name was given to (its device and inode), where known:
  // what a rename or an open of the name must find, learnt without a look.
  const std::optional<FileInfo>& names() const { return names_; }
  // The file now bears another name (or must stay): nothing to remove.
  void release() { name_.clear(); }
  // Removes the name now; true when it is gone (or there was none).
  bool remove();

 private:
  // The directory's descriptor, which lives as long as its HeldDirectory
  // (moved or not): a name outlives no visit.
  Platform* platform_ = nullptr;
  int at_ = -1;
  std::string name_;
  std::optional<FileInfo> names_;
};

// Removes the scratch files of `target` that saves left behind. Only under
// the target's save lock: no save of it can be running then.
void remove_leftovers(const HeldDirectory& directory, const std::string& target);

}  // namespace bk
