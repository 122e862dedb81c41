// An open file that closes itself, with whole-transfer reads and writes.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/drive/platform.h"

namespace bk {

// What a read of a whole buffer got: the bytes read, and the system's error
// where a read failed. A file that ends short of its own length (a drive
// that answered a read with less than the file holds) failed with EIO: a
// read error is never the end of a file.
struct ReadResult {
  std::size_t count = 0;
  int error = 0;

  bool failed() const { return error != 0; }
  // All `wanted` bytes came.
  bool whole(std::size_t wanted) const { return error == 0 && count == wanted; }
};

// What one transfer to a network drive moves, where the transfer is the
// program's to size: few round trips, and memory that does not grow.
inline constexpr std::size_t kDrivePieceBytes = std::size_t{1} << 20;

class File {
 public:
  File() = default;
  File(Platform& platform, int fd) : platform_(&platform), fd_(fd) {}
  ~File() { (void)close(); }
  File(File&& other) noexcept
      : platform_(other.platform_),
        fd_(other.fd_),
        opened_(other.opened_),
        writable_(other.writable_),
        error_(other.error_) {
    other.fd_ = -1;
  }
  // A file that is not open because of `error`.
  static File failed(int error) {
    File file;
    file.error_ = error;
    return file;
  }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Both keep what the system said of the file at the open (opened()).
  static File open(Platform& platform, const std::string& path, OpenMode mode, Links links = Links::kFollow);
  // Files that the program makes get read and write for everybody, less
  // the umask, unless they say otherwise.
  static constexpr std::uint32_t kEverybody = 0666;
  static File create(Platform& platform, const std::string& path, Creation how = Creation::kTruncate,
                     std::uint32_t permissions = kEverybody);
  // The same for the name `name` of the open directory `at` (never through
  // a symbolic link).
  static File open_at(Platform& platform, int at, const std::string& name, OpenMode mode);
  static File create_at(Platform& platform, int at, const std::string& name, Creation how,
                        std::uint32_t permissions = kEverybody);

  bool is_open() const { return fd_ >= 0; }
  Platform& platform() const { return *platform_; }

  // One read of at most the buffer's size: the count, 0 at the end, -1 on error.
  std::int64_t read_some(std::span<std::uint8_t> buffer) { return platform_->read(fd_, buffer.data(), buffer.size()); }
  // Reads until `buffer` is full, the file ends or an error stops it.
  [[nodiscard]] ReadResult read_fully(std::span<std::uint8_t> buffer);
  // Writes all of `data` unless an error stops it; the number of bytes
  // written, so a short count means the write failed.
  [[nodiscard]] std::size_t write_fully(std::span<const std::uint8_t> data);
  // Reads until `buffer` is full from `offset` on, the position left where
  // it was.
  [[nodiscard]] ReadResult read_fully_at(std::span<std::uint8_t> buffer, std::int64_t offset);
  // The same into `buffers`, filled one after another from `offset` on
  // (Platform::kMostScatteredBuffers of them per call).
  [[nodiscard]] ReadResult read_scattered_fully_at(std::vector<std::span<std::uint8_t>> buffers, std::int64_t offset);
  // Writes all of `data` at `offset`, the position left where it was; the
  // number of bytes written, so a short count means the write failed.
  [[nodiscard]] std::size_t write_fully_at(std::span<const std::uint8_t> data, std::int64_t offset);
  // Appends `size` bytes from `offset` of `source` at the current position
  // inside the kernel, as far as it goes; the number of bytes copied.
  [[nodiscard]] std::size_t copy_from(File& source, std::int64_t offset, std::size_t size);
  // What the file was when it was opened, where the open learnt it: a read
  // that ends at its size has met the end, and none needs to look past it
  // (every call is a round trip on a network drive). -1: not known.
  void note_opened(const FileInfo& info) { opened_ = info; }
  // Opened for writing too (by open or create, which know).
  bool writable() const { return writable_; }
  // The system's error of the open or create that failed, or of the last
  // seek or length that failed: the error travels with the file.
  int error() const { return error_; }
  const std::optional<FileInfo>& opened() const { return opened_; }
  // Opened on an anonymous device (a network drive, FUSE; see
  // FileInfo::anonymous_device), where every call may be a round trip.
  bool on_anonymous_device() const { return opened_ && opened_->anonymous_device(); }
  // How many records of `record_size` bytes one read moves: `local` on a
  // local disk, a piece of about kDrivePieceBytes where every read is a
  // round trip.
  std::size_t records_per_read(std::size_t record_size, std::size_t local) const {
    return on_anonymous_device() ? kDrivePieceBytes / record_size : local;
  }
  std::int64_t opened_size() const { return opened_ ? opened_->size : -1; }
  std::int64_t position() { return platform_->seek(fd_, 0, Whence::kCurrent); }
  // Positions at `offset`; false when the seek failed.
  [[nodiscard]] bool seek_to(std::int64_t offset) {
    if (platform_->seek(fd_, offset, Whence::kStart) == offset) return true;
    error_ = errno;
    return false;
  }
  // The file's length, -1 when it cannot be learnt. Moves the position to the end.
  std::int64_t length() {
    const std::int64_t end = platform_->seek(fd_, 0, Whence::kEnd);
    if (end < 0) error_ = errno;
    return end;
  }
  // The length as the open found it, without asking again (each look is a
  // round trip on a network drive): for a job that reads a file it has
  // just opened. Asked of the system where the open did not look.
  std::int64_t length_at_open() { return opened_ ? opened_size() : length(); }
  // False, with error() told (a conflict: is_lock_conflict), when refused.
  bool try_lock(LockKind kind, std::int64_t offset, std::int64_t size) {
    if (platform_->try_lock(fd_, kind, offset, size)) return true;
    error_ = errno;
    return false;
  }
  void unlock(std::int64_t offset, std::int64_t size) { platform_->unlock(fd_, offset, size); }
  [[nodiscard]] bool sync() { return platform_->sync(fd_) == 0; }
  std::optional<FileInfo> info() { return platform_->info(fd_); }
  // The permissions, owner and group of `like`, as far as this process may:
  // see Platform::copy_ownership. A file that has them since its open is
  // left alone: each change is a round trip on a network drive.
  Ownership copy_ownership(const FileInfo& like);
  // Closes now; true when the close succeeded (or nothing was open).
  [[nodiscard]] bool close();

 private:
  // The file that an open or create answered with `fd` (and `info`).
  static File made(Platform& platform, int fd, const FileInfo& info, bool writable);
  // The end of the file met at `offset`, `wanted` bytes short: the end
  // itself where the file's length agrees, else the read failed.
  ReadResult ended_at(std::int64_t offset, std::size_t got);

  Platform* platform_ = nullptr;
  int fd_ = -1;
  std::optional<FileInfo> opened_;
  bool writable_ = false;
  int error_ = 0;
};

// The whole content of the file at `path`; nothing when it cannot be read.
std::optional<std::string> read_whole_file(Platform& platform, const std::string& path);

// A lock refused by another holder (EAGAIN, EACCES): the file is busy. Any
// other refusal is a lock service that fails (ENOLCK over a network mount):
// nobody holds anything, and waiting does not help.
inline bool is_lock_conflict(int error) { return error == EAGAIN || error == EACCES; }

// An open refused for what the file is (missing, not allowed, no regular
// file, a link), as opposed to a drive that fails to answer (EIO, ESTALE,
// ETIMEDOUT...), which is a read error.
inline bool is_missing_or_refused(int error) {
  return error == ENOENT || error == EACCES || error == EPERM || error == EINVAL || error == ELOOP ||
         error == ENOTDIR || error == EISDIR || error == ENXIO;
}

// Holds a byte-range lock and releases it when it goes out of scope.
class RangeLock {
 public:
  RangeLock(File& file, LockKind kind, std::int64_t offset, std::int64_t size)
      : file_(file),
        offset_(offset),
        size_(size),
        held_(file.try_lock(kind, offset, size)),
        error_(held_ ? 0 : file.error()) {}
  ~RangeLock() {
    if (held_) file_.unlock(offset_, size_);
  }
  RangeLock(const RangeLock&) = delete;
  RangeLock& operator=(const RangeLock&) = delete;

  bool held() const { return held_; }
  // Ends the lock by closing its file, which drops every lock this process
  // holds on the file: one call to the drive where an unlock and a close
  // would be two. Only where the process holds no other lock on it.
  void end_with_close() {
    held_ = false;
    (void)file_.close();
  }
  // Leaves the lock to the close of its file, which ends it: where the
  // caller closes the file once it is done, one call fewer to the drive.
  void keep_until_close() { held_ = false; }
  // Refused by another holder, not by a failing lock service.
  bool busy() const { return !held_ && is_lock_conflict(error_); }
  // errno of the refusal; 0 once held.
  int error() const { return error_; }

 private:
  File& file_;
  std::int64_t offset_;
  std::int64_t size_;
  bool held_;
  int error_;
};

}  // namespace bk
