/*
 * Carries out the Platform interface with POSIX and Linux system calls, often one call to a
 * method. Calls that a signal may interrupt go through retry_on_eintr, and locking and unlocking
 * share set_lock. Failures come back as return values, and where a caller needs the reason it is
 * read from errno, so nothing may disturb errno between the failing call and the return.
 */
#include "runtime/platform.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace bk {
namespace {

// errno counts only after a result of -1, because a successful call may leave an old EINTR in it.
template <typename Call>
auto retry_on_eintr(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

int open_flags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead: return O_RDONLY;
    case OpenMode::kWrite: return O_WRONLY;
    case OpenMode::kReadWrite: return O_RDWR;
  }
  // Reached only by a value outside the enumeration; it gets the least access.
  return O_RDONLY;
}

// Open-file-description locks where the kernel has them: they conflict
// between two opens inside one process, as two workstations would, and
// closing one descriptor never drops the locks of another. Classic record
// locks otherwise.
bool set_lock(int fd, short type, std::int64_t offset, std::int64_t length) {
  // Zeroed as a whole because the open-file-description commands demand an l_pid of 0.
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  // A length of 0 would reach to the end of the file, however far it grows.
  lock.l_len = static_cast<off_t>(length);
#ifdef F_OFD_SETLK
  if (retry_on_eintr([&] { return fcntl(fd, F_OFD_SETLK, &lock); }) == 0) return true;
  // EINVAL is how a kernel without these locks answers, so only then are classic locks tried. A
  // conflict returns here with its errno intact for the caller to judge.
  if (errno != EINVAL) return false;
  lock.l_pid = 0;
#endif
  return retry_on_eintr([&] { return fcntl(fd, F_SETLK, &lock); }) == 0;
}

class SystemPlatform final : public Platform {
 public:
  int open(const std::string& path, OpenMode mode) override {
    // Without waiting (a FIFO would block the open), and only a regular
    // file, as the descriptor shows it: no race with a name swapped after
    // a check.
    const int fd = retry_on_eintr([&] { return ::open(path.c_str(), open_flags(mode) | O_CLOEXEC | O_NONBLOCK); });
    if (fd < 0) return fd;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      // Set after the close, which may change errno itself. A failed fstat is reported as EINVAL
      // too.
      errno = EINVAL;
      return -1;
    }
    return fd;
  }
  int create(const std::string& path) override {
    // Never through a symbolic link planted at the name.
    return retry_on_eintr(
        [&] { return ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666); });
  }
  // Not retried on EINTR: Linux has already released the descriptor, and a second close could hit
  // one just given to another thread.
  int close(int fd) override { return ::close(fd); }
  std::int64_t read(int fd, void* buffer, std::size_t size) override {
    return retry_on_eintr([&] { return ::read(fd, buffer, size); });
  }
  std::int64_t write(int fd, const void* buffer, std::size_t size) override {
    return retry_on_eintr([&] { return ::write(fd, buffer, size); });
  }
  std::int64_t copy_range(int from_fd, std::int64_t from_offset, int to_fd, std::size_t size) override {
    // The kernel advances this local copy, not the position of from_fd, so a caller that copies in
    // pieces must add each returned count to from_offset itself.
    auto offset = static_cast<off64_t>(from_offset);
    return retry_on_eintr([&] { return ::copy_file_range(from_fd, &offset, to_fd, nullptr, size, 0); });
  }
  std::int64_t seek(int fd, std::int64_t offset, Whence whence) override {
    // From the end, a negative offset goes back: -10 in a file of 100 bytes gives 90.
    return ::lseek(fd, static_cast<off_t>(offset), whence == Whence::kStart ? SEEK_SET : SEEK_END);
  }
  int sync(int fd) override {
    return retry_on_eintr([&] { return ::fsync(fd); });
  }
  bool try_lock(int fd, LockKind kind, std::int64_t offset, std::int64_t length) override {
    return set_lock(fd, kind == LockKind::kRead ? F_RDLCK : F_WRLCK, offset, length);
  }
  void unlock(int fd, std::int64_t offset, std::int64_t length) override {
    set_lock(fd, F_UNLCK, offset, length);
  }
  int remove(const std::string& path) override { return ::unlink(path.c_str()); }
  int rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str());
  }
  int link(const std::string& existing, const std::string& new_name) override {
    return ::link(existing.c_str(), new_name.c_str());
  }
  int remove_regular_file(const std::string& path) override {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return -1;
    if (!S_ISREG(info.st_mode)) {
      errno = EPERM;
      return -1;
    }
    // Should the name be swapped for a link meanwhile, unlink removes the
    // link itself, never what it points to.
    return ::unlink(path.c_str());
  }
  bool can_read_write(const std::string& path) override {
    struct stat info;
    // stat follows links, so a link to a regular file counts. access judges by the real user and
    // group, not the effective ones.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), R_OK | W_OK) == 0;
  }
  bool is_directory(const std::string& path) override {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }
  std::vector<std::string> list_directory(const std::string& directory, const std::string& pattern) override {
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
      // The name first, then the type that the directory gives; only a link
      // or an unknown type costs a stat.
      if (fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD) != 0) continue;
      bool regular = entry->d_type == DT_REG;
      if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
        struct stat info;
        // Flags of 0 follow the link: one to a regular file is listed under its own name, a
        // dangling one is left out.
        regular = ::fstatat(dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
      }
      if (regular) names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    // Directory order is arbitrary; this order goes by byte value, capitals before small letters.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string current_directory() override {
    std::vector<char> buffer(256);
    for (;;) {
      if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
      // ERANGE alone means the buffer is too small. A path of 600 characters fails at 256 and 512
      // and fits at 1024, the terminating null included.
      if (errno != ERANGE) return {};
      buffer.resize(buffer.size() * 2);
    }
  }
  int change_directory(const std::string& path) override { return ::chdir(path.c_str()); }
  // A variable set to nothing gives an empty string, an unset one nullopt. The value is copied
  // because a later change to the environment may overwrite it.
  std::optional<std::string> environment(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
  std::int64_t now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  std::optional<CalendarTime> local_time(std::int64_t seconds) override {
    const auto t = static_cast<std::time_t>(seconds);
    struct tm parts;
    if (::localtime_r(&t, &parts) == nullptr) return std::nullopt;
    // tm counts years from 1900 and months from 0, so 95 and 0 become 1995 and 1.
    return CalendarTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                        parts.tm_hour, parts.tm_min, parts.tm_sec};
  }
};

}  // namespace

// Built on the first call, and the same object each time after that.
Platform& system_platform() {
  static SystemPlatform platform;
  return platform;
}

}  // namespace bk
