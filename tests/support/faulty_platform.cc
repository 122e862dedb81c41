/*
 * Puts fault settings in front of the platform that `base_` points to: an armed fault sets errno
 * and answers failure, and otherwise the call goes on. Descriptors are recorded on the way back,
 * files in `open_files_` and directories in `directory_paths_`, so that later calls can relate
 * them to paths and open files. Reads share one call counter and one gate, `read_allowed`; writes
 * and in-kernel copies share another, `allowed_bytes`, then report to `wrote`. `killed_during`
 * builds on the same hooks to end a forked child partway through its work.
 */
#include "support/faulty_platform.h"

#include <ctime>

#include <algorithm>
#include <cerrno>

#include <sys/wait.h>
#include <unistd.h>

namespace bk::test {

// Records a descriptor for the open-file check in `faulty_rename`; a negative one is a failed open
// and passes through with the errno it came with.
int FaultyPlatform::opened(int fd) {
  if (fd >= 0) open_files_.insert(fd);
  return fd;
}

int FaultyPlatform::open(const std::string& path, OpenMode mode, Links links) {
  if (fail_open(path)) {
    errno = open_error;
    return -1;
  }
  return opened(base_->open(path, mode, links));
}

int FaultyPlatform::create(const std::string& path, std::uint32_t permissions, Creation how) {
  if (fail_create(path)) {
    errno = EACCES;
    return -1;
  }
  return opened(base_->create(path, permissions, how));
}

int FaultyPlatform::directory_opened(int fd, std::string path) {
  // Assignment rather than insertion, so a descriptor number that is used again takes the new
  // directory's path.
  if (fd >= 0) directory_paths_[fd] = std::move(path);
  return fd;
}

// Builds the path that the fault predicates see. With `at` opened as "data" or "data/", the name
// "a" gives "data/a"; with "." or a descriptor not recorded here it stays "a".
std::string FaultyPlatform::path_at(int at, const std::string& name) const {
  const auto it = directory_paths_.find(at);
  const std::string directory = it == directory_paths_.end() ? std::string() : it->second;
  if (directory.empty() || directory == ".") return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

int FaultyPlatform::open_directory(const std::string& path) {
  if (fail_open_directory(path)) {
    errno = EIO;
    return -1;
  }
  return directory_opened(base_->open_directory(path), path);
}

int FaultyPlatform::open_directory_at(int at, const std::string& name) {
  std::string path = path_at(at, name);
  if (fail_open_directory(path)) {
    errno = EIO;
    return -1;
  }
  return directory_opened(base_->open_directory_at(at, name), std::move(path));
}

int FaultyPlatform::open_directory_through_link_at(int at, const std::string& name) {
  return directory_opened(base_->open_directory_through_link_at(at, name), path_at(at, name));
}

std::optional<FileInfo> FaultyPlatform::info_at(int at, const std::string& name) {
  if (fail_info_of(path_at(at, name))) {
    errno = EIO;
    return std::nullopt;
  }
  return base_->info_at(at, name);
}

int FaultyPlatform::open_at(int at, const std::string& name, OpenMode mode) {
  if (fail_open(path_at(at, name))) {
    errno = open_error;
    return -1;
  }
  return opened(base_->open_at(at, name, mode));
}

int FaultyPlatform::create_at(int at, const std::string& name, std::uint32_t permissions, Creation how,
                              FileInfo& info) {
  if (fail_create(path_at(at, name))) {
    errno = EACCES;
    return -1;
  }
  return opened(base_->create_at(at, name, permissions, how, info));
}

int FaultyPlatform::rename_at(int at, const std::string& from, const std::string& to) {
  // The joined paths serve the fault checks only; the real rename still works relative to `at`,
  // and is wrapped so that `faulty_rename` decides whether it runs.
  return faulty_rename(path_at(at, from), path_at(at, to), [&] { return base_->rename_at(at, from, to); });
}

int FaultyPlatform::link_at(int at, const std::string& existing, const std::string& new_name) {
  ++link_calls;
  if (fail_link) {
    errno = EPERM;
    return -1;
  }
  return base_->link_at(at, existing, new_name);
}

int FaultyPlatform::close(int fd) {
  // Forgotten before the real close, whatever its outcome, so a reused number is not mistaken for
  // the old file.
  open_files_.erase(fd);
  directory_paths_.erase(fd);
  const int result = base_->close(fd);
  // The descriptor is already closed when this failure is reported; a failure of the real close
  // keeps its own errno.
  if (result == 0 && close_fails) {
    errno = EIO;
    return -1;
  }
  return result;
}

// Gives the call its number and decides how much it may read. With `short_read_at` 2 and reads of
// 100 bytes, call 2 may read 50, call 3 answers 0 and call 4 may read 100 again.
std::int64_t FaultyPlatform::read_allowed(std::size_t size) {
  const int call = read_calls++;
  if (fail_read_at && (call == *fail_read_at || (reads_fail_from_then_on && call > *fail_read_at))) {
    errno = read_error;
    return -1;
  }
  // Tested after the failure above, so an end of file still owed survives a failing read and is
  // given to the next one that gets here.
  if (end_next_read_) {
    end_next_read_ = false;
    return 0;
  }
  if (short_read_at && call == *short_read_at) {
    end_next_read_ = true;
    return static_cast<std::int64_t>(size / 2);
  }
  return static_cast<std::int64_t>(size);
}

std::int64_t FaultyPlatform::read(int fd, void* buffer, std::size_t size) {
  const std::int64_t allowed = read_allowed(size);
  // A failure or an end of file is answered here without calling the real platform, so the buffer
  // stays untouched.
  if (allowed <= 0) return allowed;
  return base_->read(fd, buffer, static_cast<std::size_t>(allowed));
}

std::int64_t FaultyPlatform::read_at(int fd, void* buffer, std::size_t size, std::int64_t offset) {
  ++positioned_reads;
  const std::int64_t allowed = read_allowed(size);
  if (allowed <= 0) return allowed;
  return base_->read_at(fd, buffer, static_cast<std::size_t>(allowed), offset);
}

// Numbers the write and applies the tighter of two limits. With `short_write_at` 3, a budget of 30
// and a size of 100, call 3 is first cut to 50 and then to 30; call 4 gets 0 whatever budget is
// left.
std::size_t FaultyPlatform::allowed_bytes(std::size_t size) {
  const int call = write_calls++;
  if (short_write_at && call == *short_write_at + 1) {
    errno = ENOSPC;
    return 0;
  }
  std::size_t allowed = size;
  if (short_write_at && call == *short_write_at) allowed = std::min(size, short_write_bytes.value_or(size / 2));
  if (write_budget) {
    allowed = static_cast<std::size_t>(std::min<std::int64_t>(*write_budget, static_cast<std::int64_t>(allowed)));
  }
  if (allowed == 0) errno = ENOSPC;
  return allowed;
}

// Charges the budget with what really moved, not with what was allowed, and only then runs the
// hook; a failed or empty write does neither.
void FaultyPlatform::wrote(std::int64_t n) {
  if (n <= 0) return;
  if (write_budget) *write_budget -= n;
  after_write();
}

std::int64_t FaultyPlatform::answered(std::int64_t n) {
  // `allowed_bytes` has already counted this write, so its own number is `write_calls - 1`: with
  // the field at 2, the third write is the first to be answered with EIO.
  if (n > 0 && write_done_but_fails_from && write_calls - 1 >= *write_done_but_fails_from) {
    errno = EIO;
    return -1;
  }
  return n;
}

std::int64_t FaultyPlatform::write(int fd, const void* buffer, std::size_t size) {
  const std::size_t allowed = allowed_bytes(size);
  // An empty write is also allowed 0 bytes but is no failure, hence the test of `size`.
  if (allowed == 0 && size > 0) return -1;
  const std::int64_t n = base_->write(fd, buffer, allowed);
  wrote(n);
  return answered(n);
}

std::int64_t FaultyPlatform::write_at(int fd, const void* buffer, std::size_t size, std::int64_t offset) {
  const std::size_t allowed = allowed_bytes(size);
  if (allowed == 0 && size > 0) return -1;
  const std::int64_t n = base_->write_at(fd, buffer, allowed, offset);
  wrote(n);
  return answered(n);
}

std::int64_t FaultyPlatform::read_scattered_at(int fd, std::span<const std::span<std::uint8_t>> buffers,
                                               std::int64_t offset) {
  ++positioned_reads;
  std::size_t asked = 0;
  for (const std::span<std::uint8_t> buffer : buffers) asked += buffer.size();
  // The whole scattered read counts as one read call, measured by the sum of its buffers.
  const std::int64_t allowed = read_allowed(asked);
  if (allowed <= 0) return allowed;
  const std::size_t most = std::min(static_cast<std::size_t>(allowed), scattered_read_most.value_or(asked));
  if (most == asked) return base_->read_scattered_at(fd, buffers, offset);
  std::vector<std::span<std::uint8_t>> fewer;
  // Keeps the leading buffers and trims the last one needed: buffers of 4, 8 and 8 bytes with
  // `most` 10 become 4 and 6, and the third is dropped.
  for (std::size_t left = most; const std::span<std::uint8_t> buffer : buffers) {
    if (left == 0) break;
    fewer.push_back(buffer.first(std::min(left, buffer.size())));
    left -= fewer.back().size();
  }
  return base_->read_scattered_at(fd, fewer, offset);
}

std::int64_t FaultyPlatform::copy_range(int from_fd, std::int64_t from_offset, int to_fd, std::size_t size) {
  ++copy_range_calls;
  // Refused before `allowed_bytes`, so a refused copy uses up no write number.
  if (refuse_copy_range) {
    errno = EXDEV;
    return -1;
  }
  const std::size_t allowed = allowed_bytes(size);
  if (allowed == 0 && size > 0) return -1;
  const std::int64_t n = base_->copy_range(from_fd, from_offset, to_fd, allowed);
  wrote(n);
  return n;
}

std::optional<std::string> FaultyPlatform::environment(const std::string& name) {
  auto it = environment_override.find(name);
  // An entry that holds no value is returned as it is, which hides a variable the process really
  // has.
  if (it != environment_override.end()) return it->second;
  return base_->environment(name);
}

int FaultyPlatform::sync(int fd) {
  if (fail_sync) {
    errno = EIO;
    return -1;
  }
  return base_->sync(fd);
}

bool FaultyPlatform::try_lock(int fd, LockKind kind, std::int64_t offset, std::int64_t length) {
  const int call = lock_calls++;
  // ENOLCK stands for a lock service that fails, EAGAIN below for a lock that is refused; callers
  // can tell them apart only by errno.
  if (lock_service_fails || (fail_lock_at && call == *fail_lock_at)) {
    errno = ENOLCK;
    return false;
  }
  if (refuse_lock(kind, offset, length)) {
    errno = EAGAIN;
    return false;
  }
  return base_->try_lock(fd, kind, offset, length);
}

int FaultyPlatform::rename(const std::string& from, const std::string& to) {
  return faulty_rename(from, to, [&] { return base_->rename(from, to); });
}

int FaultyPlatform::faulty_rename(const std::string& from, const std::string& to, const std::function<int()>& rename) {
  if (fail_rename(from, to)) {
    errno = EXDEV;
    return -1;
  }
  if (refuse_rename_over_open_file) {
    // Asks `base_` directly, so faults armed on `info` and `info_of` do not disturb the check. A
    // target that does not exist cannot be open, and the rename goes ahead.
    if (const std::optional<FileInfo> target = base_->info_of(to)) {
      for (const int fd : open_files_) {
        const std::optional<FileInfo> held = base_->info(fd);
        if (held && held->same_file(*target)) {
          errno = EBUSY;
          return -1;
        }
      }
    }
  }
  ++renames;
  const int result = rename();
  // The names have already changed when this failure is reported.
  if (result == 0 && rename_done_but_fails(from, to)) {
    errno = EIO;
    return -1;
  }
  return result;
}

int FaultyPlatform::link(const std::string& existing, const std::string& new_name) {
  if (fail_link) {
    errno = EPERM;
    return -1;
  }
  return base_->link(existing, new_name);
}

// With `writes` 0 the count never matches, so only a rename ends the child early. A failed fork
// also answers false.
bool killed_during(int writes, const std::function<void(FaultyPlatform&)>& body) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    FaultyPlatform platform;
    int done = 0;
    platform.after_write = [&] {
      // `_exit` runs no destructors or exit handlers and flushes no stdio buffers, so the child
      // leaves behind only what it had already handed to the system.
      if (++done == writes) _exit(0);
    };
    // `faulty_rename` consults this predicate first, so the child ends with the target untouched.
    platform.fail_rename = [](const std::string&, const std::string&) -> bool { _exit(0); };
    body(platform);
    // A body that runs to its end exits with 1, which the parent tells apart from the 0 of a
    // planned end.
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bk::test

namespace bk::test {

std::optional<CalendarTime> FaultyPlatform::local_time(std::int64_t seconds) {
  if (no_local_time) return std::nullopt;
  const auto t = static_cast<std::time_t>(seconds);
  struct tm parts;
  if (::gmtime_r(&t, &parts) == nullptr) return std::nullopt;
  // `tm_year` counts from 1900 and `tm_mon` from 0: second 0 gives 70 and 0, hence 1970 and month
  // 1.
  return CalendarTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

}  // namespace bk::test
