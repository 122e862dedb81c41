#include "runtime/drive/shared_save.h"

#include <cerrno>
#include <random>

#include "runtime/drive/block_copy.h"
#include "runtime/text/text_format.h"

namespace bk {
namespace {

constexpr std::string_view kLockSuffix = ".lck";
constexpr std::string_view kScratchSuffix = ".tmp";
constexpr std::size_t kUniqueChars = 6;
constexpr std::string_view kUniqueAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameTries = 64;

// Saves make their names in lower case; other writers may use capitals too.
bool is_unique_char(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::string unique_part() {
  static std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kUniqueAlphabet.size() - 1);
  std::string part(kUniqueChars, ' ');
  for (char& c : part) c = kUniqueAlphabet[pick(generator)];
  return part;
}

std::string scratch_path(const std::string& target) {
  return target + "." + unique_part() + std::string(kScratchSuffix);
}

// `name` is `stem.XXXXXX` followed by `suffix`.
bool has_unique_part(const std::string& stem, std::string_view suffix, const std::string& name) {
  const std::size_t unique_at = stem.size() + 1;
  if (name.size() != unique_at + kUniqueChars + suffix.size()) return false;
  if (name.compare(0, stem.size(), stem) != 0 || name[stem.size()] != '.') return false;
  for (std::size_t i = unique_at; i < unique_at + kUniqueChars; ++i) {
    if (!is_unique_char(name[i])) return false;
  }
  return name.compare(unique_at + kUniqueChars, suffix.size(), suffix) == 0;
}

}  // namespace

std::string save_lock_name(const std::string& target) { return target + std::string(kLockSuffix); }

bool is_scratch_name_of(const std::string& target_name, const std::string& name) {
  return has_unique_part(target_name, kScratchSuffix, name);
}

bool is_kept_backup_name_of(const std::string& backup_name, const std::string& name) {
  return has_unique_part(backup_name, {}, name);
}

SaveLock::SaveLock(const HeldDirectory& directory, const std::string& target, const std::optional<FileInfo>& like) {
  Platform& platform = directory.platform();
  const std::string name = save_lock_name(target);
  // It is there but for the first save: opened as it is, with one call.
  file_ = File::open_at(platform, directory.fd(), name, OpenMode::kReadWrite);
  if (!file_.is_open() && errno == ENOENT) {
    const std::uint32_t bits = like ? like->permissions & 0666 : File::kEverybody;
    file_ = File::create_at(platform, directory.fd(), name, Creation::kExclusive, bits);
    if (file_.is_open()) {
      // Its owner and group, and its read and write bits only: never a
      // set-id or execute bit of the file it guards.
      if (like) {
        FileInfo ownership = *like;
        ownership.permissions &= 0666;
        (void)file_.copy_ownership(ownership);
      }
    } else if (errno == EEXIST) {
      file_ = File::open_at(platform, directory.fd(), name, OpenMode::kReadWrite);
    }
  }
  if (!file_.is_open()) {
    // A link, FIFO or directory in its place is refused by the open.
    if (errno == ELOOP || errno == EINVAL || errno == EISDIR || errno == ENXIO) state_ = SaveLockState::kNotAFile;
    return;
  }
  if (file_.try_lock(LockKind::kWrite, 0, 1)) {
    state_ = SaveLockState::kHeld;
  } else {
    state_ = is_lock_conflict(errno) ? SaveLockState::kBusy : SaveLockState::kLockFailed;
  }
}

SaveLock::~SaveLock() {
  // The close ends the lock: this process has the lock file open once, so
  // no other lock of it goes too, and it is one call to the drive where an
  // unlock and a close would be two.
  (void)file_.close();
}

std::string lock_file_fault(const HeldDirectory& directory, const std::string& target) {
  const std::optional<FileInfo> lock = directory.platform().info_at(directory.fd(), save_lock_name(target));
  if (!lock || lock->regular) return {};
  const char* what = lock->link ? "a symbolic link" : lock->directory ? "a directory" : "not a regular file";
  // A name from the directory is anybody's: escaped, so that it neither
  // acts on a terminal nor forges a line of its own.
  return std::string(what) + ", not a save lock: no save of " + escape_text(target) + " can take it";
}

ScratchName::ScratchName(ScratchName&& other) noexcept
    : platform_(other.platform_), at_(other.at_), name_(std::move(other.name_)), names_(other.names_) {
  other.name_.clear();
}

ScratchName& ScratchName::operator=(ScratchName&& other) noexcept {
  if (this != &other) {
    remove();
    platform_ = other.platform_;
    at_ = other.at_;
    name_ = std::move(other.name_);
    names_ = other.names_;
    other.name_.clear();
  }
  return *this;
}

bool ScratchName::remove() {
  if (name_.empty()) return true;
  if (platform_->remove_at(at_, name_) != 0 && errno != ENOENT) return false;
  name_.clear();
  return true;
}

ScratchName ScratchName::create(const HeldDirectory& directory, const std::string& target, std::uint32_t permissions,
                                File& out) {
  for (int i = 0; i < kNameTries; ++i) {
    std::string name = scratch_path(target);
    out = File::create_at(directory.platform(), directory.fd(), name, Creation::kExclusive, permissions);
    if (out.is_open()) return ScratchName(directory, std::move(name), out.opened());
    if (errno != EEXIST) break;
  }
  return {};
}

ScratchName ScratchName::keep_copy_of(const HeldDirectory& directory, const std::string& target,
                                      const std::optional<FileInfo>& target_is) {
  Platform& platform = directory.platform();
  for (int i = 0; i < kNameTries; ++i) {
    std::string name = scratch_path(target);
    if (platform.link_at(directory.fd(), target, name) == 0) return ScratchName(directory, std::move(name), target_is);
    if (errno != EEXIST) break;
  }
  // Where the file system has no links: a copy of its own.
  File out;
  ScratchName copy = create(directory, target, File::kEverybody, out);
  if (copy.empty()) return {};
  File from = File::open_at(platform, directory.fd(), target, OpenMode::kRead);
  if (!from.is_open() || !copy_file(from, out)) return {};
  return copy;
}

ScratchName ScratchName::move_aside(const HeldDirectory& directory, const std::string& name,
                                    const std::string& target) {
  Platform& platform = directory.platform();
  const std::optional<FileInfo> moved = platform.info_at(directory.fd(), name);
  if (!moved) return {};
  for (int i = 0; i < kNameTries; ++i) {
    std::string aside = scratch_path(target);
    if (platform.info_at(directory.fd(), aside) || errno != ENOENT) continue;
    if (platform.rename_at(directory.fd(), name, aside) != 0) break;
    return ScratchName(directory, std::move(aside), moved);
  }
  return {};
}

std::string scratch_target_of(const std::string& name) {
  constexpr std::size_t kTail = 1 + kUniqueChars + kScratchSuffix.size();  // ".XXXXXX.tmp"
  if (name.size() <= kTail) return {};
  std::string target = name.substr(0, name.size() - kTail);
  return is_scratch_name_of(target, name) ? target : std::string();
}

std::string kept_backup_name(const HeldDirectory& directory, const std::string& kept, const std::string& backup) {
  Platform& platform = directory.platform();
  const int at = directory.fd();
  for (int i = 0; i < kNameTries; ++i) {
    std::string name = backup + "." + unique_part();
    if (platform.link_at(at, kept, name) == 0) {
      (void)platform.remove_at(at, kept);
      return name;
    }
    if (errno == EEXIST) continue;
    // Where the drive has no links: the name taken only while it is free.
    if (platform.info_at(at, name) || errno != ENOENT) continue;
    if (platform.rename_at(at, kept, name) == 0) return name;
    break;
  }
  return {};
}

void remove_leftovers(const HeldDirectory& directory, const std::string& target) {
  Platform& platform = directory.platform();
  for (const DirectoryEntry& entry : platform.list_entries_at(directory.fd(), "*" + std::string(kScratchSuffix))) {
    if (entry.regular && is_scratch_name_of(target, entry.name)) (void)platform.remove_at(directory.fd(), entry.name);
  }
}

}  // namespace bk
