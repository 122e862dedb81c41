#include "runtime/shared_save.h"

#include <cerrno>
#include <random>

#include "runtime/block_copy.h"
#include "runtime/paths.h"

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

std::string directory_of(const std::string& path) {
  const std::string directory = split_path(path).directory;
  return directory.empty() ? "." : directory;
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

SaveLock::SaveLock(Platform& platform, const std::string& target, const std::optional<FileInfo>& like) {
  const std::string path = save_lock_name(target);
  // It is there but for the first save: opened as it is, with one call.
  file_ = File::open(platform, path, OpenMode::kReadWrite, Links::kRefuse);
  if (!file_.is_open() && errno == ENOENT) {
    file_ = File::create(platform, path, Creation::kExclusive, like ? like->permissions & 0666 : File::kEverybody);
    if (file_.is_open()) {
      // Its owner and group, and its read and write bits only: never a
      // set-id or execute bit of the file it guards.
      if (like) {
        FileInfo bits = *like;
        bits.permissions &= 0666;
        (void)file_.copy_ownership(bits);
      }
    } else if (errno == EEXIST) {
      file_ = File::open(platform, path, OpenMode::kReadWrite, Links::kRefuse);
    }
  }
  if (!file_.is_open()) return;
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

ScratchName::ScratchName(ScratchName&& other) noexcept
    : platform_(other.platform_), path_(std::move(other.path_)), names_(other.names_) {
  other.path_.clear();
}

ScratchName& ScratchName::operator=(ScratchName&& other) noexcept {
  if (this != &other) {
    remove();
    platform_ = other.platform_;
    path_ = std::move(other.path_);
    names_ = other.names_;
    other.path_.clear();
  }
  return *this;
}

bool ScratchName::remove() {
  if (path_.empty()) return true;
  if (platform_->remove(path_) != 0 && errno != ENOENT) return false;
  path_.clear();
  return true;
}

ScratchName ScratchName::create(Platform& platform, const std::string& target, std::uint32_t permissions, File& out) {
  for (int i = 0; i < kNameTries; ++i) {
    std::string path = scratch_path(target);
    out = File::create(platform, path, Creation::kExclusive, permissions);
    if (out.is_open()) return ScratchName(platform, std::move(path), out.opened());
    if (errno != EEXIST) break;
  }
  return {};
}

ScratchName ScratchName::keep_copy_of(Platform& platform, const std::string& target,
                                      const std::optional<FileInfo>& target_is) {
  for (int i = 0; i < kNameTries; ++i) {
    std::string path = scratch_path(target);
    if (platform.link(target, path) == 0) return ScratchName(platform, std::move(path), target_is);
    if (errno != EEXIST) break;
  }
  // Where the file system has no links: a copy of its own.
  File out;
  ScratchName copy = create(platform, target, File::kEverybody, out);
  if (copy.empty() || !copy_file(platform, target, out)) return {};
  return copy;
}

std::string scratch_target_of(const std::string& name) {
  constexpr std::size_t kTail = 1 + kUniqueChars + kScratchSuffix.size();  // ".XXXXXX.tmp"
  if (name.size() <= kTail) return {};
  std::string target = name.substr(0, name.size() - kTail);
  return is_scratch_name_of(target, name) ? target : std::string();
}

std::string kept_backup_name(Platform& platform, const std::string& kept, const std::string& backup) {
  for (int i = 0; i < kNameTries; ++i) {
    std::string path = backup + "." + unique_part();
    if (platform.link(kept, path) == 0) {
      (void)platform.remove(kept);
      return path;
    }
    if (errno == EEXIST) continue;
    // Where the drive has no links: the name taken only while it is free.
    if (platform.info_of(path) || errno != ENOENT) continue;
    if (platform.rename(kept, path) == 0) return path;
    break;
  }
  return {};
}

void remove_leftovers(Platform& platform, const std::string& target) {
  const std::string directory = directory_of(target);
  const std::string target_name(base_name(target));
  for (const std::string& name : platform.list_directory(directory, "*" + std::string(kScratchSuffix))) {
    if (is_scratch_name_of(target_name, name)) platform.remove(join_path(split_path(target).directory, name));
  }
}

}  // namespace bk
