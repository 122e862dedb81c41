/*
 * Wraps the platform's descriptor calls in a File that owns its descriptor and repeats partial
 * transfers until they are whole. Opens and creates all end in made(), which keeps either the
 * file's info or the errno. The read_fully family shares one rule: a full buffer is success, a
 * negative answer yields errno, and an answer of 0 goes to ended_at(), which separates a true end
 * from a drive that stopped early. Writes and kernel copies report only the bytes moved, so the
 * caller must compare that count with what it asked for.
 */
#include "runtime/drive/file.h"

#include <array>
#include <utility>

namespace bk {

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    (void)close();
    platform_ = other.platform_;
    fd_ = other.fd_;
    opened_ = other.opened_;
    writable_ = other.writable_;
    error_ = other.error_;
    // Two Files holding one descriptor would both close it, and the second close could hit another
    // file opened since under the same number.
    other.fd_ = -1;
  }
  return *this;
}

File File::made(Platform& platform, int fd, const FileInfo& info, bool writable) {
  // Before any other call: errno is the open's.
  const int error = fd < 0 ? errno : 0;
  File file(platform, fd);
  if (file.is_open()) {
    file.note_opened(info);
    file.writable_ = writable;
  }
  file.error_ = error;
  return file;
}

File File::open(Platform& platform, const std::string& path, OpenMode mode, Links links) {
  FileInfo info;
  const int fd = platform.open_and_stat(path, mode, links, info);
  return made(platform, fd, info, mode != OpenMode::kRead);
}

File File::create(Platform& platform, const std::string& path, Creation how, std::uint32_t permissions) {
  FileInfo info;
  const int fd = platform.create_and_stat(path, permissions, how, info);
  return made(platform, fd, info, true);
}

File File::open_at(Platform& platform, int at, const std::string& name, OpenMode mode) {
  FileInfo info;
  const int fd = platform.open_at_and_stat(at, name, mode, info);
  return made(platform, fd, info, mode != OpenMode::kRead);
}

File File::create_at(Platform& platform, int at, const std::string& name, Creation how, std::uint32_t permissions) {
  FileInfo info;
  const int fd = platform.create_at(at, name, permissions, how, info);
  return made(platform, fd, info, true);
}

Ownership File::copy_ownership(const FileInfo& like) {
  if (opened_ && opened_->owner == like.owner && opened_->group == like.group &&
      opened_->permissions == like.permissions) {
    return Ownership::kKept;
  }
  const Ownership result = platform_->copy_ownership(fd_, like);
  // opened_ follows what really changed, because the early return above trusts it. If only the
  // permissions took, owner and group keep their old values, so a later call with the same `like`
  // tries again.
  if (opened_ && result != Ownership::kModeNotSet) {
    opened_->permissions = like.permissions;
    if (result == Ownership::kKept) {
      opened_->owner = like.owner;
      opened_->group = like.group;
    }
  }
  return result;
}

namespace {

// Repeats `transfer(done)` (which moves what is left after `done` bytes and
// answers the count, 0 or less to stop) until `size` bytes have moved; the
// number that did, and the answer that stopped it.
template <class Transfer>
std::pair<std::size_t, std::int64_t> transfer_fully(std::size_t size, Transfer transfer) {
  std::size_t done = 0;
  // Starts positive so that a size of 0, which never calls `transfer`, does not look like an
  // error. For 10 bytes moved as 6 and then 4, `transfer` is called with 0 and 6.
  std::int64_t last = 1;
  while (done < size) {
    last = transfer(done);
    if (last <= 0) break;
    done += static_cast<std::size_t>(last);
  }
  return {done, last};
}

ReadResult read_error(std::size_t got, int error) { return {got, error}; }

}  // namespace

ReadResult File::ended_at(std::int64_t offset, std::size_t got) {
  // The system said "end" before the buffer was full. Where the file is
  // longer than that, a drive answered short: the rest was never read.
  // An end at or past the size the file had when opened needs no look.
  if (opened_ && offset >= opened_->size) return {got, 0};
  // Say the file had 100 bytes when opened and a read stopped at 95. If it still has 100, the
  // missing 5 bytes make this EIO; if it was cut to 95 meanwhile, this is a true end.
  const std::optional<FileInfo> now = info();
  // EIO stands in where errno is 0, since an error of 0 would make failed() answer false.
  if (!now) return read_error(got, errno != 0 ? errno : EIO);
  if (now->size > offset) return read_error(got, EIO);
  return {got, 0};
}

ReadResult File::read_fully(std::span<std::uint8_t> buffer) {
  const auto [got, last] = transfer_fully(buffer.size(), [&](std::size_t done) {
    return platform_->read(fd_, buffer.data() + done, buffer.size() - done);
  });
  if (got == buffer.size()) return {got, 0};
  if (last < 0) return read_error(got, errno);
  // The position after the short read is where the end was met. A failed seek gives a negative
  // offset, which lies before any end, so the read counts as failed.
  return ended_at(platform_->seek(fd_, 0, Whence::kCurrent), got);
}

std::size_t File::write_fully(std::span<const std::uint8_t> data) {
  return transfer_fully(data.size(),
                        [&](std::size_t done) { return platform_->write(fd_, data.data() + done, data.size() - done); })
      .first;
}

ReadResult File::read_fully_at(std::span<std::uint8_t> buffer, std::int64_t offset) {
  const auto [got, last] = transfer_fully(buffer.size(), [&](std::size_t done) {
    return platform_->read_at(fd_, buffer.data() + done, buffer.size() - done,
                              offset + static_cast<std::int64_t>(done));
  });
  if (got == buffer.size()) return {got, 0};
  if (last < 0) return read_error(got, errno);
  return ended_at(offset + static_cast<std::int64_t>(got), got);
}

// `buffers` is taken by value because its spans are trimmed as they fill; the memory they point to
// stays the caller's.
ReadResult File::read_scattered_fully_at(std::vector<std::span<std::uint8_t>> buffers, std::int64_t offset) {
  std::size_t done = 0;
  std::size_t first = 0;  // the buffers before it are full
  while (first < buffers.size()) {
    const std::size_t count = std::min(buffers.size() - first, Platform::kMostScatteredBuffers);
    const std::int64_t n = platform_->read_scattered_at(fd_, std::span(buffers).subspan(first, count),
                                                        offset + static_cast<std::int64_t>(done));
    if (n < 0) return read_error(done, errno);
    if (n == 0) return ended_at(offset + static_cast<std::int64_t>(done), done);
    done += static_cast<std::size_t>(n);
    // A short read: on from where it stopped.
    for (auto left = static_cast<std::size_t>(n); left > 0 && first < buffers.size();) {
      // With buffers of 4, 6 and 5 bytes and an answer of 7, the first is used up and the second
      // loses 3, so the next read starts 7 bytes further on with 3 and 5 to fill. Empty buffers
      // are then passed over, as a read with nothing to fill would answer 0 and pass for the end
      // of the file.
      const std::size_t taken = std::min(left, buffers[first].size());
      buffers[first] = buffers[first].subspan(taken);
      left -= taken;
      if (buffers[first].empty()) ++first;
    }
    while (first < buffers.size() && buffers[first].empty()) ++first;
  }
  return {done, 0};
}

std::size_t File::write_fully_at(std::span<const std::uint8_t> data, std::int64_t offset) {
  return transfer_fully(data.size(),
                        [&](std::size_t done) {
                          return platform_->write_at(fd_, data.data() + done, data.size() - done,
                                                     offset + static_cast<std::int64_t>(done));
                        })
      .first;
}

std::size_t File::copy_from(File& source, std::int64_t offset, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::int64_t n =
        platform_->copy_range(source.fd_, offset + static_cast<std::int64_t>(done), fd_, size - done);
    // An error and an answer of 0 both just stop the copy. The caller moves the rest by ordinary
    // reads and writes, which show the cause.
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::optional<std::string> read_whole_file(Platform& platform, const std::string& path) {
  File file = File::open(platform, path, OpenMode::kRead);
  if (!file.is_open()) return std::nullopt;
  std::string text;
  std::array<std::uint8_t, std::size_t{64} * 1024> buffer;
  for (;;) {
    const std::int64_t n = file.read_some(buffer);
    // Text already gathered is dropped on an error, so a caller never gets part of a file as the
    // whole. An empty file gives an empty string, not nullopt.
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    text.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
  }
}

bool File::close() {
  if (fd_ < 0) return true;
  const int result = platform_->close(fd_);
  // Forgotten even when the close failed, so the destructor does not try the same number again; a
  // further close() answers true.
  fd_ = -1;
  return result == 0;
}

}  // namespace bk
