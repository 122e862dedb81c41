// The seam between the program and the operating system: files, byte-range
// locks, names in the file system, the current directory, the environment and
// the clock. The program reaches all of them through a Platform so that tests
// can make any single step fail (see tests/support/faulty_platform.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/text/calendar_time.h"

namespace bk {

enum class OpenMode { kRead, kWrite, kReadWrite };
// Whether an open goes through a symbolic link in the last part of the path.
enum class Links { kFollow, kRefuse };
// What a create does with a file that is already there: truncates it, fails
// (EEXIST), or opens it as it is.
enum class Creation { kTruncate, kExclusive, kKeep };
enum class LockKind { kRead, kWrite };
// Which trail of changes a line goes to: the user file's (who may log in,
// kept where the system keeps its authorization messages) or the data
// files'.
enum class ChangeTrail { kUsers, kDataFiles };
enum class Whence { kStart, kCurrent, kEnd };
// What a file was given of another's permissions, owner and group: all of
// it; the permissions but not the group (an owner outside it); or not even
// the permissions.
enum class Ownership { kKept, kGroupNotKept, kModeNotSet };

// A name in a directory, and whether it is a regular file.
struct DirectoryEntry {
  std::string name;
  bool regular = false;
};

// Every name: the pattern of a listing of them all.
inline constexpr const char* kEveryName = "*";

// The names of `entries` that match the shell pattern `pattern` regardless
// of letter case, in their order; with `regular_only`, of regular files.
std::vector<std::string> names_matching(const std::vector<DirectoryEntry>& entries, const std::string& pattern,
                                        bool regular_only = true);

// What the file system tells of one file.
struct FileInfo {
  std::uint64_t device = 0;
  std::uint32_t device_major = 0, device_minor = 0;  // as the mount table names the device
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;   // nanoseconds since 1970
  std::uint32_t permissions = 0;  // the mode's low 12 bits
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  bool regular = false;
  bool directory = false;
  bool link = false;  // a symbolic link (only where the link itself was looked at)

  // Network file systems and FUSE have anonymous devices (major 0), as have
  // tmpfs and overlays; local disks have the major of their driver. On such
  // a drive every call may be a round trip.
  bool anonymous_device() const { return device_major == 0; }
  // Both name one file: the same device and inode.
  bool same_file(const FileInfo& other) const { return device == other.device && inode == other.inode; }
  // The same file, not written since: a file replaced or changed in place differs.
  bool same_version(const FileInfo& other) const {
    return same_file(other) && size == other.size && modified_ns == other.modified_ns;
  }
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Opens an existing regular file without waiting; the descriptor, or -1
  // with errno set (EINVAL for a directory, FIFO, device or socket; ELOOP
  // for a symbolic link that `links` refuses).
  [[nodiscard]] virtual int open(const std::string& path, OpenMode mode, Links links) = 0;
  // The same, with what the system says of the file opened in `info`: on a
  // network drive every call is a round trip, and the open looks at the
  // file anyway. By default open, then info.
  [[nodiscard]] virtual int open_and_stat(const std::string& path, OpenMode mode, Links links, FileInfo& info);
  // Opens a regular file for reading and writing, creating it with
  // `permissions` less the umask when it is missing, and treating one that
  // exists as `how` says; never through a symbolic link in the last part of
  // the path.
  [[nodiscard]] virtual int create(const std::string& path, std::uint32_t permissions, Creation how) = 0;
  // The same, with what the system says of the file in `info`, as
  // open_and_stat. By default create, then info.
  [[nodiscard]] virtual int create_and_stat(const std::string& path, std::uint32_t permissions, Creation how,
                                            FileInfo& info);
  [[nodiscard]] virtual int close(int fd) = 0;
  // One transfer of at most `size` bytes; the count moved, 0 at end of file,
  // -1 on error. Interrupted calls are retried.
  virtual std::int64_t read(int fd, void* buffer, std::size_t size) = 0;
  virtual std::int64_t write(int fd, const void* buffer, std::size_t size) = 0;
  // One transfer to `offset`, the file's position left where it was.
  virtual std::int64_t write_at(int fd, const void* buffer, std::size_t size, std::int64_t offset) = 0;
  virtual std::int64_t read_at(int fd, void* buffer, std::size_t size, std::int64_t offset) = 0;
  // Reads from `offset` on into `buffers`, filled one after another, in
  // one call (at most kMostScatteredBuffers of them): the count read, 0 at
  // the end, -1 on error.
  static constexpr std::size_t kMostScatteredBuffers = 1024;
  [[nodiscard]] virtual std::int64_t read_scattered_at(int fd, std::span<const std::span<std::uint8_t>> buffers,
                                                       std::int64_t offset) = 0;
  // Copies up to `size` bytes from offset `from_offset` of `from_fd` to the
  // current position of `to_fd` inside the kernel; the count copied, 0 at
  // the end of `from_fd`, -1 on error (also where the file systems cannot
  // do it: the caller then copies through a buffer).
  [[nodiscard]] virtual std::int64_t copy_range(int from_fd, std::int64_t from_offset, int to_fd, std::size_t size) = 0;
  // The new offset from the start of the file, or -1.
  [[nodiscard]] virtual std::int64_t seek(int fd, std::int64_t offset, Whence whence) = 0;
  // Flushes the file's data to the disk; 0 or -1.
  [[nodiscard]] virtual int sync(int fd) = 0;
  // What the open file is; nothing when the system cannot tell.
  [[nodiscard]] virtual std::optional<FileInfo> info(int fd) = 0;
  // What `path` names, a symbolic link in its last part looked at itself;
  // nothing (errno set) when it names nothing.
  [[nodiscard]] virtual std::optional<FileInfo> info_of(const std::string& path) = 0;
  // What `path` leads to, through symbolic links; nothing (errno set) when
  // it leads nowhere. One look, where opening a directory to look at it
  // costs an open, a look and a close on a network drive.
  [[nodiscard]] virtual std::optional<FileInfo> info_through_links(const std::string& path) = 0;
  // Gives the open file the permissions of `like`, and its owner and group
  // where this process may (else its group alone, where it may).
  [[nodiscard]] virtual Ownership copy_ownership(int fd, const FileInfo& like) = 0;
  // Non-blocking record lock of `length` bytes from `offset`: false at once
  // when another holder conflicts. Locks belong to the open file, so two opens
  // of one file conflict even inside one process.
  [[nodiscard]] virtual bool try_lock(int fd, LockKind kind, std::int64_t offset, std::int64_t length) = 0;
  virtual void unlock(int fd, std::int64_t offset, std::int64_t length) = 0;

  // 0 or -1 with errno set.
  [[nodiscard]] virtual int remove(const std::string& path) = 0;
  [[nodiscard]] virtual int rename(const std::string& from, const std::string& to) = 0;
  [[nodiscard]] virtual int link(const std::string& existing, const std::string& new_name) = 0;
  // Flushes the names in `directory` to the disk, so that a rename in it
  // survives a power loss; 0 or -1.
  [[nodiscard]] virtual int sync_directory(const std::string& directory) = 0;

  // Directories walked one name at a time: a descriptor of the directory
  // `path`, or of the directory `name` inside the open directory `at`
  // (never through a symbolic link); -1 with errno set.
  [[nodiscard]] virtual int open_directory(const std::string& path) = 0;
  [[nodiscard]] virtual int open_directory_at(int at, const std::string& name) = 0;
  // The same, through a symbolic link at `name` too: for a link that no
  // account but root could have put there.
  [[nodiscard]] virtual int open_directory_through_link_at(int at, const std::string& name) = 0;
  // What `name` inside the open directory `at` is, a link looked at itself.
  [[nodiscard]] virtual std::optional<FileInfo> info_at(int at, const std::string& name) = 0;
  // Removes the name `name` (not a directory) from the open directory `at`:
  // a link itself, never what it points to. 0 or -1.
  [[nodiscard]] virtual int remove_at(int at, const std::string& name) = 0;
  // Opens the existing regular file `name` of the open directory `at`,
  // never through a symbolic link and never creating it; as open.
  [[nodiscard]] virtual int open_at(int at, const std::string& name, OpenMode mode) = 0;
  // The same, with what the system says of the file in `info`, as
  // open_and_stat. By default open_at, then info.
  [[nodiscard]] virtual int open_at_and_stat(int at, const std::string& name, OpenMode mode, FileInfo& info);
  // As create_and_stat, for the name `name` of the open directory `at`.
  [[nodiscard]] virtual int create_at(int at, const std::string& name, std::uint32_t permissions, Creation how,
                                      FileInfo& info) = 0;
  // As rename and link, both names in the open directory `at`.
  [[nodiscard]] virtual int rename_at(int at, const std::string& from, const std::string& to) = 0;
  [[nodiscard]] virtual int link_at(int at, const std::string& existing, const std::string& new_name) = 0;
  // Every name in the open directory `at` that matches the shell pattern
  // `pattern` regardless of letter case, of any kind (a link, a FIFO, a
  // directory too), with whether it is a regular file (a link looked at
  // itself), sorted by name: one listing where a job looks for several
  // kinds of name (each listing is a round trip or more on a network
  // drive). Where the directory does not tell a name's kind, only a name
  // that matches is looked at (another round trip each).
  [[nodiscard]] virtual std::vector<DirectoryEntry> list_entries_at(int at, const std::string& pattern) = 0;
  // The file `path` leads to, through symbolic links too, is a regular
  // file that this process may both read and write.
  [[nodiscard]] virtual bool can_read_write(const std::string& path) = 0;
  // The names of the regular files in `directory` that match the shell
  // pattern `pattern` regardless of letter case, sorted; empty when the
  // directory cannot be read.
  [[nodiscard]] virtual std::vector<std::string> list_directory(const std::string& directory,
                                                                const std::string& pattern) = 0;
  // True when `path` names a directory (through a symbolic link too).
  [[nodiscard]] virtual bool is_directory(const std::string& path) = 0;
  // Empty when the current directory cannot be read.
  [[nodiscard]] virtual std::string current_directory() = 0;
  [[nodiscard]] virtual int change_directory(const std::string& path) = 0;
  [[nodiscard]] virtual std::optional<std::string> environment(const std::string& name) = 0;
  // What the running program's own file is (through links); nothing when
  // the system cannot tell.
  [[nodiscard]] virtual std::optional<FileInfo> program_file() = 0;
  // The account this process acts for: its effective user id.
  [[nodiscard]] virtual std::uint32_t user_id() = 0;

  // Waits `milliseconds` before the next try of a lock that a workstation
  // holds for the moment of its write.
  virtual void pause(int milliseconds) = 0;
  // Seconds since 1970-01-01 00:00:00 UTC.
  [[nodiscard]] virtual std::int64_t now() = 0;
  // `seconds` since 1970 in the local time zone; nothing when the system
  // cannot convert it.
  [[nodiscard]] virtual std::optional<CalendarTime> local_time(std::int64_t seconds) = 0;

  // Writes one line of the trail of changes to the system log, followed by
  // who made the change (the real user id and the terminal). A system
  // without a log daemon loses the line and nothing else.
  virtual void log_change(ChangeTrail trail, const std::string& line) = 0;
};

// The operating system itself.
Platform& system_platform();

}  // namespace bk
