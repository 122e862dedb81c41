// The real platform with failures on demand: writes that come up short,
// renames, links, syncs, creates and opens that fail, locks that are refused,
// and a clock that stands still.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/drive/platform.h"
#include "ui/error_help.h"

namespace bk::test {

class FaultyPlatform : public Platform {
 public:
  FaultyPlatform() : base_(&system_platform()) {}

  // Bytes that writes may still move in all; once spent, writes come up
  // short (as on a full disk). Unset: no limit.
  std::optional<std::int64_t> write_budget;
  // The write call with this number (counting from 0) moves only half its
  // bytes and the call after it fails; later writes work again. In-kernel
  // copies count as writes.
  std::optional<int> short_write_at;
  // How many bytes that call moves instead of half.
  std::optional<std::size_t> short_write_bytes;
  // Environment variables that differ from the process's own; a null value
  // stands for an unset variable.
  std::map<std::string, std::optional<std::string>> environment_override;
  std::function<bool(const std::string& path)> fail_open = [](const std::string&) { return false; };
  int open_error = EACCES;  // what a failed open answers: EIO, ESTALE for a drive that fails
  std::function<bool(const std::string& path)> fail_create = [](const std::string&) { return false; };
  std::function<bool(const std::string& from, const std::string& to)> fail_rename =
      [](const std::string&, const std::string&) { return false; };
  bool fail_link = false;
  int link_calls = 0;
  // Looking at these paths fails with EIO (not "no such file").
  std::function<bool(const std::string& path)> fail_info_of = [](const std::string&) { return false; };
  // As some network drives do: a rename over a file that this platform
  // still has open fails with EBUSY.
  bool refuse_rename_over_open_file = false;
  bool refuse_copy_range = false;  // as on file systems that cannot copy in the kernel
  int copy_range_calls = 0;
  bool fail_sync = false;
  std::function<bool(LockKind, std::int64_t offset, std::int64_t length)> refuse_lock =
      [](LockKind, std::int64_t, std::int64_t) { return false; };
  // Every lock fails as a lock service that does not work fails (ENOLCK).
  bool lock_service_fails = false;
  // The lock call with this number (from 0) fails so, the others work.
  std::optional<int> fail_lock_at;
  int lock_calls = 0;
  // Called after each successful write, e.g. to change the file behind the
  // program's back.
  std::function<void()> after_write = [] {};
  std::int64_t clock = 1'000'000'000;

  // Reads as a drive that fails in the middle of a call: the read call
  // with number `fail_read_at` (read, read_at and read_scattered_at counted
  // together from 0) fails with `read_error`; the one with number
  // `short_read_at` answers half of what it was asked and the call after it
  // "end of file", as a drive that lost the rest of an answer. Later reads
  // work again.
  std::optional<int> fail_read_at;
  int read_error = EIO;
  bool reads_fail_from_then_on = false;  // every read from `fail_read_at` on fails: a server gone
  std::optional<int> short_read_at;
  int read_calls = 0;  // read calls so far, failed ones included
  // A write call from this number on is carried out whole and then
  // answered with EIO, as a reply lost on the way back.
  std::optional<int> write_done_but_fails_from;
  // Renames for which this holds are carried out and then answered with EIO.
  std::function<bool(const std::string& from, const std::string& to)> rename_done_but_fails =
      [](const std::string&, const std::string&) { return false; };
  // Every close is carried out and then answered with EIO (after a good
  // flush, nothing of the file is lost by it).
  bool close_fails = false;

  int write_calls = 0;  // write calls so far, failed ones included
  int renames = 0;
  int positioned_reads = 0;  // read_at and read_scattered_at calls so far
  // At most this many bytes per read_scattered_at, as a system may answer.
  std::optional<std::size_t> scattered_read_most;

  int open(const std::string& path, OpenMode mode, Links links) override;
  int create(const std::string& path, std::uint32_t permissions, Creation how) override;
  int close(int fd) override;
  std::int64_t read(int fd, void* buffer, std::size_t size) override;
  std::int64_t read_at(int fd, void* buffer, std::size_t size, std::int64_t offset) override;
  std::int64_t read_scattered_at(int fd, std::span<const std::span<std::uint8_t>> buffers,
                                 std::int64_t offset) override;
  std::int64_t write(int fd, const void* buffer, std::size_t size) override;
  std::int64_t write_at(int fd, const void* buffer, std::size_t size, std::int64_t offset) override;
  // Counts and fails like a write.
  std::int64_t copy_range(int from_fd, std::int64_t from_offset, int to_fd, std::size_t size) override;
  std::int64_t seek(int fd, std::int64_t offset, Whence whence) override { return base_->seek(fd, offset, whence); }
  // Opening these directories fails with EIO, as a drive that fails.
  std::function<bool(const std::string& path)> fail_open_directory = [](const std::string&) { return false; };
  int sync(int fd) override;
  std::optional<FileInfo> info(int fd) override {
    if (fail_info) {
      errno = EIO;
      return std::nullopt;
    }
    std::optional<FileInfo> info = base_->info(fd);
    if (info && anonymous_device) info->device_major = 0;
    return info;
  }
  bool fail_info = false;  // a look at an open file fails: the drive fails
  // Open files show an anonymous device, as on a network drive.
  bool anonymous_device = false;
  std::optional<FileInfo> info_of(const std::string& path) override {
    if (fail_info_of(path)) {
      errno = EIO;
      return std::nullopt;
    }
    return base_->info_of(path);
  }
  std::optional<FileInfo> info_through_links(const std::string& path) override {
    if (fail_info_of(path)) {
      errno = EIO;
      return std::nullopt;
    }
    return base_->info_through_links(path);
  }
  Ownership copy_ownership(int fd, const FileInfo& like) override {
    if (refuse_mode) return Ownership::kModeNotSet;
    const Ownership result = base_->copy_ownership(fd, like);
    return result == Ownership::kKept && refuse_group ? Ownership::kGroupNotKept : result;
  }
  bool refuse_group = false;  // a group this process may not give
  bool refuse_mode = false;   // permissions this process may not set (a drive that keeps its own)
  bool try_lock(int fd, LockKind kind, std::int64_t offset, std::int64_t length) override;
  void unlock(int fd, std::int64_t offset, std::int64_t length) override { base_->unlock(fd, offset, length); }
  int remove(const std::string& path) override { return base_->remove(path); }
  int rename(const std::string& from, const std::string& to) override;
  int link(const std::string& existing, const std::string& new_name) override;
  int sync_directory(const std::string& directory) override { return base_->sync_directory(directory); }
  // Calls on a name of an open directory fail as those on its path do:
  // the path is the directory's, as it was opened, and the name.
  int open_directory(const std::string& path) override;
  int open_directory_at(int at, const std::string& name) override;
  int open_directory_through_link_at(int at, const std::string& name) override;
  std::optional<FileInfo> info_at(int at, const std::string& name) override;
  int remove_at(int at, const std::string& name) override { return base_->remove_at(at, name); }
  int open_at(int at, const std::string& name, OpenMode mode) override;
  int create_at(int at, const std::string& name, std::uint32_t permissions, Creation how, FileInfo& info) override;
  int rename_at(int at, const std::string& from, const std::string& to) override;
  int link_at(int at, const std::string& existing, const std::string& new_name) override;
  // The path of `name` in the open directory `at`.
  std::string path_at(int at, const std::string& name) const;
  std::vector<DirectoryEntry> list_entries_at(int at, const std::string& pattern) override {
    return base_->list_entries_at(at, pattern);
  }
  bool can_read_write(const std::string& path) override { return base_->can_read_write(path); }
  bool is_directory(const std::string& path) override { return base_->is_directory(path); }
  std::vector<std::string> list_directory(const std::string& directory, const std::string& pattern) override {
    return base_->list_directory(directory, pattern);
  }
  std::string current_directory() override { return base_->current_directory(); }
  int change_directory(const std::string& path) override { return base_->change_directory(path); }
  std::optional<std::string> environment(const std::string& name) override;
  std::optional<FileInfo> program_file() override { return base_->program_file(); }
  // The account the process is taken to act for; unset: its own.
  std::optional<std::uint32_t> acting_user;
  std::uint32_t user_id() override { return acting_user ? *acting_user : base_->user_id(); }
  void pause(int milliseconds) override { base_->pause(milliseconds); }
  std::int64_t now() override { return clock; }
  // The calendar time in UTC, whatever the time zone, so that tests are
  // fixed; `no_local_time` makes every conversion fail.
  std::optional<CalendarTime> local_time(std::int64_t seconds) override;
  bool no_local_time = false;
  // The trail's lines, kept here instead of going to the system log.
  void log_change(ChangeTrail trail, const std::string& line) override { trail_lines.push_back({trail, line}); }
  std::vector<std::pair<ChangeTrail, std::string>> trail_lines;

 private:
  // How many of `size` bytes the next write may move; 0 with errno set
  // when it must fail.
  std::size_t allowed_bytes(std::size_t size);
  // A write that moved `n` bytes: its answer to the caller.
  std::int64_t answered(std::int64_t n);
  // How many of `size` bytes the next read may answer (0: the end); -1 with
  // errno set when it must fail.
  std::int64_t read_allowed(std::size_t size);
  bool end_next_read_ = false;
  void wrote(std::int64_t n);
  int opened(int fd);
  int directory_opened(int fd, std::string path);
  // A rename, failed or carried out as the fields above say; `rename`
  // makes the real one.
  int faulty_rename(const std::string& from, const std::string& to, const std::function<int()>& rename);
  std::map<int, std::string> directory_paths_;

  Platform* base_;
  std::set<int> open_files_;
};

// A failure to arm on a platform, and the error number it must show.
struct Fault {
  const char* what;
  std::function<void(FaultyPlatform&)> arm;
  int error;
};

// Arms a disk that is full once `bytes` more have been written.
inline std::function<void(FaultyPlatform&)> disk_full_after(std::int64_t bytes) {
  return [bytes](FaultyPlatform& p) { p.write_budget = bytes; };
}

// Arms every creation of a file, every sync or every rename to fail.
inline void failing_create(FaultyPlatform& p) {
  p.fail_create = [](const std::string&) { return true; };
}
inline void failing_sync(FaultyPlatform& p) { p.fail_sync = true; }
inline void failing_rename(FaultyPlatform& p) {
  p.fail_rename = [](const std::string&, const std::string&) { return true; };
}

// The ways an editor's SAVE fails, each with the error it shows: the copy
// cannot be made (kErrorCreateTemporary), the disk fills after `full_after` bytes, the
// flush fails, the rename fails (the editor's own `write_error`).
inline std::vector<Fault> editor_save_faults(int write_error, std::int64_t full_after) {
  return {{"create", failing_create, kErrorCreateTemporary},
          {"disk full", disk_full_after(full_after), write_error},
          {"sync", failing_sync, write_error},
          {"rename", failing_rename, write_error}};
}

// Runs `body` in a child process on a platform that ends the child after
// its `writes`-th write or just before its first rename, as a crash would.
// True when the child was ended there (rather than finishing `body`).
bool killed_during(int writes, const std::function<void(FaultyPlatform&)>& body);

}  // namespace bk::test
