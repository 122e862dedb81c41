// The seam between the program and the operating system: files, byte-range
// locks, names in the file system, the current directory, the environment and
// the clock. The program reaches all of them through a Platform so that tests
// can make any single step fail (see tests/support/faulty_platform.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bk {

enum class OpenMode { kRead, kWrite, kReadWrite };
enum class LockKind { kRead, kWrite };
enum class Whence { kStart, kEnd };

// A moment as the local clock shows it.
struct CalendarTime {
  int year = 0;    // e.g. 1995
  int month = 0;   // 1 to 12
  int day = 0;     // 1 to 31
  int hour = 0;    // 0 to 23
  int minute = 0;
  int second = 0;
  bool operator==(const CalendarTime&) const = default;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Opens an existing regular file without waiting; the descriptor, or -1
  // with errno set (EINVAL for a directory, FIFO, device or socket).
  virtual int open(const std::string& path, OpenMode mode) = 0;
  // Opens for reading and writing, creating the file (mode 0666 less the
  // umask) or truncating it to length 0; never through a symbolic link in
  // the last part of the path.
  virtual int create(const std::string& path) = 0;
  virtual int close(int fd) = 0;
  // One transfer of at most `size` bytes; the count moved, 0 at end of file,
  // -1 on error. Interrupted calls are retried.
  virtual std::int64_t read(int fd, void* buffer, std::size_t size) = 0;
  virtual std::int64_t write(int fd, const void* buffer, std::size_t size) = 0;
  // Copies up to `size` bytes from offset `from_offset` of `from_fd` to the
  // current position of `to_fd` inside the kernel; the count copied, 0 at
  // the end of `from_fd`, -1 on error (also where the file systems cannot
  // do it: the caller then copies through a buffer).
  virtual std::int64_t copy_range(int from_fd, std::int64_t from_offset, int to_fd, std::size_t size) = 0;
  // The new offset from the start of the file, or -1.
  virtual std::int64_t seek(int fd, std::int64_t offset, Whence whence) = 0;
  // Flushes the file's data to the disk; 0 or -1.
  virtual int sync(int fd) = 0;
  // Non-blocking record lock of `length` bytes from `offset`: false at once
  // when another holder conflicts. Locks belong to the open file, so two opens
  // of one file conflict even inside one process.
  virtual bool try_lock(int fd, LockKind kind, std::int64_t offset, std::int64_t length) = 0;
  virtual void unlock(int fd, std::int64_t offset, std::int64_t length) = 0;

  // 0 or -1 with errno set.
  virtual int remove(const std::string& path) = 0;
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int link(const std::string& existing, const std::string& new_name) = 0;
  // Removes `path` only when it is a regular file, looked at without
  // following a symbolic link in its last part: never a directory, a
  // device, a FIFO, a socket or the target of a link. 0 or -1.
  virtual int remove_regular_file(const std::string& path) = 0;
  // The file exists and this process may both read and write it.
  virtual bool can_read_write(const std::string& path) = 0;
  // The names of the regular files in `directory` that match the shell
  // pattern `pattern` regardless of letter case, sorted; empty when the
  // directory cannot be read.
  virtual std::vector<std::string> list_directory(const std::string& directory, const std::string& pattern) = 0;
  // True when `path` names a directory (through a symbolic link too).
  virtual bool is_directory(const std::string& path) = 0;
  // Empty when the current directory cannot be read.
  virtual std::string current_directory() = 0;
  virtual int change_directory(const std::string& path) = 0;
  virtual std::optional<std::string> environment(const std::string& name) = 0;
  // Seconds since 1970-01-01 00:00:00 UTC.
  virtual std::int64_t now() = 0;
  // `seconds` since 1970 in the local time zone; nothing when the system
  // cannot convert it.
  virtual std::optional<CalendarTime> local_time(std::int64_t seconds) = 0;
};

// The operating system itself.
Platform& system_platform();

}  // namespace bk
