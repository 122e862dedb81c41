/*
 * Carries out the Platform interface with the system's own calls and hands out one shared object
 * for it. Opening or creating a file goes through a helper that repeats the call after a signal
 * and lets only a regular file pass; the fstat of that check also serves as the file's info. A
 * failed open or create comes back as -1 with the reason in errno, so errno has to be read before
 * the next call. Listings match names without regard to letter case and come back sorted.
 */
#include "runtime/drive/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <syslog.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace bk {
namespace {

// Repeats `call` for as long as a signal interrupts it. Any other result is handed back with its
// errno untouched, so the callers see only real failures.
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
  // Reached only by a value outside the enumeration, which then gets the mode that cannot write.
  return O_RDONLY;
}

// Open-file-description locks where the kernel has them: they conflict
// between two opens inside one process, as two workstations would, and
// closing one descriptor never drops the locks of another. Classic record
// locks otherwise.
bool set_lock(int fd, short type, std::int64_t offset, std::int64_t length) {
  // Starts all zero because the open-file-description commands demand an l_pid of 0. A length of 0
  // reaches to the end of the file, however far it grows.
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
#ifdef F_OFD_SETLK
  if (retry_on_eintr([&] { return fcntl(fd, F_OFD_SETLK, &lock); }) == 0) return true;
  // EINVAL is how a kernel without these locks answers. Any other error, such as EAGAIN for a
  // range that someone else holds, is the real answer and must not lead to a second try with the
  // other kind of lock.
  if (errno != EINVAL) return false;
  lock.l_pid = 0;
#endif
  return retry_on_eintr([&] { return fcntl(fd, F_SETLK, &lock); }) == 0;
}

FileInfo info_from(const struct stat& st) {
  FileInfo info;
  info.device = static_cast<std::uint64_t>(st.st_dev);
  info.device_major = static_cast<std::uint32_t>(major(st.st_dev));
  info.device_minor = static_cast<std::uint32_t>(minor(st.st_dev));
  info.inode = static_cast<std::uint64_t>(st.st_ino);
  info.size = static_cast<std::int64_t>(st.st_size);
  // One number for both parts: 2 seconds and 5 nanoseconds become 2'000'000'005, so that two
  // changes within one second can still differ.
  info.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  // Drops the file type and keeps the rwx, set-id and sticky bits: 0100644 becomes 0644.
  info.permissions = static_cast<std::uint32_t>(st.st_mode & 07777);
  info.owner = static_cast<std::uint32_t>(st.st_uid);
  info.group = static_cast<std::uint32_t>(st.st_gid);
  info.regular = S_ISREG(st.st_mode);
  info.directory = S_ISDIR(st.st_mode);
  info.link = S_ISLNK(st.st_mode);
  return info;
}

// Only a regular file, as the descriptor shows it: no race with a name
// swapped after a check.
// `info` receives what fstat said of it.
// A failed fstat keeps its own error (the drive's, EIO or ESTALE): it says
// nothing of what the file is.
int keep_if_regular(int fd, struct stat& info) {
  // A failed open passes straight through with its errno, so that callers can wrap the open call
  // itself.
  if (fd < 0) return fd;
  if (::fstat(fd, &info) != 0) {
    // Saved first because close may set errno anew.
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// Sorts `names` byte by byte, as std::sort does, with each name's first
// eight bytes held as one number to compare first: a directory of many
// thousands of names is sorted mostly without looking at their text.
void sort_names(std::vector<std::string>& names) {
  // The index leads back to the name, so only these small keys move while sorting.
  struct Key {
    std::uint64_t head;
    std::uint32_t index;
  };
  std::vector<Key> keys;
  keys.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::uint64_t head = 0;
    for (std::size_t k = 0; k < 8; ++k) {
      // A short name is filled up with zero bytes: "ab" becomes 0x6162000000000000 and sorts
      // before "abc". Without the unsigned cast a byte above 0x7f could turn negative and spoil
      // the bytes shifted in before it.
      head = head << 8 | (k < names[i].size() ? static_cast<unsigned char>(names[i][k]) : 0U);
    }
    keys.push_back({head, static_cast<std::uint32_t>(i)});
  }
  std::sort(keys.begin(), keys.end(), [&names](const Key& a, const Key& b) {
    // Equal heads say nothing of what follows: "styles.b" and "styles.bak" share all eight bytes,
    // so the whole names decide.
    return a.head != b.head ? a.head < b.head : names[a.index] < names[b.index];
  });
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  // The names are moved only now, since the comparison above still reads them.
  for (const Key& key : keys) sorted.push_back(std::move(names[key.index]));
  names = std::move(sorted);
}

// The names of the regular files in `dir` (closed here) that match the
// shell pattern `pattern` regardless of letter case, sorted; a link is
// looked through unless `stat_flags` says AT_SYMLINK_NOFOLLOW.
std::vector<std::string> regular_files(DIR* dir, const std::string& pattern, int stat_flags) {
  std::vector<std::string> names;
  // A directory that could not be opened looks the same to the caller as one without matches.
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    // The name first, then the type that the directory gives; only a link
    // or an unknown type costs a stat.
    if (fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD) != 0) continue;
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat info;
      // With flags of 0 a link to a regular file counts and a dangling one fails the stat and is
      // left out; with AT_SYMLINK_NOFOLLOW no link counts.
      regular = ::fstatat(dirfd(dir), entry->d_name, &info, stat_flags) == 0 && S_ISREG(info.st_mode);
    }
    if (regular) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  sort_names(names);
  return names;
}

}  // namespace

namespace {

// `fd` with what info says of it, or -1 (closed, errno kept) where it says nothing.
int with_info(Platform& platform, int fd, FileInfo& info) {
  if (fd < 0) return fd;
  const std::optional<FileInfo> opened = platform.info(fd);
  // The caller gets -1 and has no descriptor to close, so it must be closed here.
  if (!opened) {
    const int error = errno;
    (void)platform.close(fd);
    errno = error;
    return -1;
  }
  info = *opened;
  return fd;
}

}  // namespace

// Keeps the order of `entries`, so a list from list_entries_at gives sorted names without another
// sort.
std::vector<std::string> names_matching(const std::vector<DirectoryEntry>& entries, const std::string& pattern,
                                        bool regular_only) {
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : entries) {
    if (regular_only && !entry.regular) continue;
    if (fnmatch(pattern.c_str(), entry.name.c_str(), FNM_CASEFOLD) == 0) names.push_back(entry.name);
  }
  return names;
}

// This form and the two below work for any Platform by asking for the info after the open.
// SystemPlatform overrides them to save the second fstat.
int Platform::open_and_stat(const std::string& path, OpenMode mode, Links links, FileInfo& info) {
  return with_info(*this, open(path, mode, links), info);
}

int Platform::create_and_stat(const std::string& path, std::uint32_t permissions, Creation how, FileInfo& info) {
  return with_info(*this, create(path, permissions, how), info);
}

int Platform::open_at_and_stat(int at, const std::string& name, OpenMode mode, FileInfo& info) {
  return with_info(*this, open_at(at, name, mode), info);
}

namespace {

// Holds no state of its own: what a call works on is named by its descriptor or path.
class SystemPlatform final : public Platform {
  // Links::kRefuse concerns the last part of the path alone; links in the directories before it
  // are still followed.
  int open_regular(const std::string& path, OpenMode mode, Links links, struct stat& info) {
    // Without waiting: a FIFO would block the open.
    const int flags = open_flags(mode) | O_CLOEXEC | O_NONBLOCK | (links == Links::kRefuse ? O_NOFOLLOW : 0);
    return keep_if_regular(retry_on_eintr([&] { return ::open(path.c_str(), flags); }), info);
  }

  // Here a link at `name` is always refused; there is no Links choice as in open_regular.
  static int open_regular_at(int at, const std::string& name, OpenMode mode, struct stat& info) {
    const int flags = open_flags(mode) | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
    return keep_if_regular(retry_on_eintr([&] { return ::openat(at, name.c_str(), flags); }), info);
  }

  static int create_regular(int at, const std::string& path, std::uint32_t permissions, Creation how,
                            struct stat& info) {
    // Never through a symbolic link planted at the name.
    int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    // Without either flag a file that exists is opened with its contents kept. With kExclusive a
    // name already taken fails with EEXIST. The permissions matter only for a file made here, and
    // the process's umask is taken off them.
    if (how == Creation::kTruncate) flags |= O_TRUNC;
    if (how == Creation::kExclusive) flags |= O_EXCL;
    return keep_if_regular(
        retry_on_eintr([&] { return ::openat(at, path.c_str(), flags, static_cast<mode_t>(permissions)); }), info);
  }

 public:
  int open(const std::string& path, OpenMode mode, Links links) override {
    struct stat info;
    return open_regular(path, mode, links, info);
  }
  int open_and_stat(const std::string& path, OpenMode mode, Links links, FileInfo& info) override {
    struct stat st;
    const int fd = open_regular(path, mode, links, st);
    // `info` is written only on success; after a failure it still holds what the caller put in.
    if (fd >= 0) info = info_from(st);
    return fd;
  }
  int create(const std::string& path, std::uint32_t permissions, Creation how) override {
    struct stat info;
    return create_regular(AT_FDCWD, path, permissions, how, info);
  }
  int create_and_stat(const std::string& path, std::uint32_t permissions, Creation how, FileInfo& info) override {
    struct stat st;
    const int fd = create_regular(AT_FDCWD, path, permissions, how, st);
    if (fd >= 0) info = info_from(st);
    return fd;
  }
  // Not repeated on EINTR: Linux has given the descriptor up by then, and a second close could hit
  // a file opened meanwhile under the same number.
  int close(int fd) override { return ::close(fd); }
  // May give fewer bytes than asked, and 0 at the end of the file. None of the reads and writes
  // here loops to fill the count; that is left to the caller.
  std::int64_t read(int fd, void* buffer, std::size_t size) override {
    return retry_on_eintr([&] { return ::read(fd, buffer, size); });
  }
  std::int64_t write(int fd, const void* buffer, std::size_t size) override {
    return retry_on_eintr([&] { return ::write(fd, buffer, size); });
  }
  // Leaves the descriptor's own position where it is, as read_at does, so calls at different
  // offsets do not disturb one another.
  std::int64_t write_at(int fd, const void* buffer, std::size_t size, std::int64_t offset) override {
    return retry_on_eintr([&] { return ::pwrite(fd, buffer, size, static_cast<off_t>(offset)); });
  }
  std::int64_t read_at(int fd, void* buffer, std::size_t size, std::int64_t offset) override {
    return retry_on_eintr([&] { return ::pread(fd, buffer, size, static_cast<off_t>(offset)); });
  }
  // Fills the buffers in their order from one stretch of the file, as one read. The pieces only
  // point at the caller's memory, and more of them than the system's IOV_MAX fail the call.
  std::int64_t read_scattered_at(int fd, std::span<const std::span<std::uint8_t>> buffers,
                                 std::int64_t offset) override {
    std::vector<iovec> pieces;
    pieces.reserve(buffers.size());
    for (const std::span<std::uint8_t> buffer : buffers) pieces.push_back({buffer.data(), buffer.size()});
    return retry_on_eintr(
        [&] { return ::preadv(fd, pieces.data(), static_cast<int>(pieces.size()), static_cast<off_t>(offset)); });
  }
  std::int64_t copy_range(int from_fd, std::int64_t from_offset, int to_fd, std::size_t size) override {
    // The source is read at this offset and its own position stays put, while the null below makes
    // the target written at its current position, which moves on. A caller copying in a loop must
    // therefore advance from_offset itself by each result.
    auto offset = static_cast<off64_t>(from_offset);
    return retry_on_eintr([&] { return ::copy_file_range(from_fd, &offset, to_fd, nullptr, size, 0); });
  }
  std::int64_t seek(int fd, std::int64_t offset, Whence whence) override {
    const int from = whence == Whence::kStart ? SEEK_SET : whence == Whence::kCurrent ? SEEK_CUR : SEEK_END;
    return ::lseek(fd, static_cast<off_t>(offset), from);
  }
  int sync(int fd) override {
    return retry_on_eintr([&] { return ::fsync(fd); });
  }
  std::optional<FileInfo> info(int fd) override {
    struct stat st;
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return info_from(st);
  }
  // Describes a link itself, where info_through_links describes what it leads to.
  std::optional<FileInfo> info_of(const std::string& path) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return info_from(st);
  }
  std::optional<FileInfo> info_through_links(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return info_from(st);
  }
  Ownership copy_ownership(int fd, const FileInfo& like) override {
    // The owner only root may give; the group, an owner who belongs to it.
    bool group_kept = ::fchown(fd, static_cast<uid_t>(like.owner), static_cast<gid_t>(like.group)) == 0;
    // Without root's rights the first call fails as a whole, group included. An owner of -1 leaves
    // the owner alone and asks for the group only, so kKept below speaks of the group and not of
    // the owner.
    if (!group_kept) group_kept = ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(like.group)) == 0;
    // After the owner: a change of owner may clear the set-id bits.
    if (::fchmod(fd, static_cast<mode_t>(like.permissions)) != 0) return Ownership::kModeNotSet;
    return group_kept ? Ownership::kKept : Ownership::kGroupNotKept;
  }
  // Does not wait: a range held by another gives false at once, as does any other failure.
  bool try_lock(int fd, LockKind kind, std::int64_t offset, std::int64_t length) override {
    return set_lock(fd, kind == LockKind::kRead ? F_RDLCK : F_WRLCK, offset, length);
  }
  void unlock(int fd, std::int64_t offset, std::int64_t length) override { set_lock(fd, F_UNLCK, offset, length); }
  int remove(const std::string& path) override { return ::unlink(path.c_str()); }
  // Replaces a file already at `to` in one step, so that others see either the old file or the new
  // one.
  int rename(const std::string& from, const std::string& to) override { return ::rename(from.c_str(), to.c_str()); }
  // Unlike rename, fails with EEXIST where `new_name` is taken, so it never replaces a file.
  int link(const std::string& existing, const std::string& new_name) override {
    return ::link(existing.c_str(), new_name.c_str());
  }
  // Syncing a file does not cover its name; a rename or a new link is sure to outlast a crash only
  // once its directory is synced too.
  int sync_directory(const std::string& directory) override {
    const int fd = open_directory(directory.empty() ? "." : directory);
    if (fd < 0) return -1;
    const int result = retry_on_eintr([&] { return ::fsync(fd); });
    ::close(fd);
    return result;
  }
  int open_directory(const std::string& path) override {
    return retry_on_eintr([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  }
  // Fails on a link even when it leads to a directory. HeldDirectory::open relies on that to look
  // at the link before it follows one.
  int open_directory_at(int at, const std::string& name) override {
    return retry_on_eintr([&] { return ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW); });
  }
  std::optional<FileInfo> info_at(int at, const std::string& name) override {
    struct stat st;
    if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return info_from(st);
  }
  // Differs from open_directory_at only in the missing O_NOFOLLOW; HeldDirectory::open comes here
  // only after its root check.
  int open_directory_through_link_at(int at, const std::string& name) override {
    return retry_on_eintr([&] { return ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  }
  // The flag of 0 makes it refuse a directory.
  int remove_at(int at, const std::string& name) override { return ::unlinkat(at, name.c_str(), 0); }
  int create_at(int at, const std::string& name, std::uint32_t permissions, Creation how, FileInfo& info) override {
    struct stat st;
    const int fd = create_regular(at, name, permissions, how, st);
    if (fd >= 0) info = info_from(st);
    return fd;
  }
  // Both names are looked up in `at`, so a file cannot leave the directory this way unless a name
  // holds a slash.
  int rename_at(int at, const std::string& from, const std::string& to) override {
    return ::renameat(at, from.c_str(), at, to.c_str());
  }
  int link_at(int at, const std::string& existing, const std::string& new_name) override {
    return ::linkat(at, existing.c_str(), at, new_name.c_str(), 0);
  }
  bool can_read_write(const std::string& path) override {
    struct stat info;
    // access alone would say yes to a directory as well, hence the look at the type.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), R_OK | W_OK) == 0;
  }
  bool is_directory(const std::string& path) override {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }
  std::vector<std::string> list_directory(const std::string& directory, const std::string& pattern) override {
    return regular_files(::opendir(directory.c_str()), pattern, 0);
  }
  std::vector<DirectoryEntry> list_entries_at(int at, const std::string& pattern) override {
    std::vector<DirectoryEntry> entries;
    DIR* dir = reopened(at);
    if (dir == nullptr) return entries;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      // Both would match a pattern such as "*".
      if (name == "." || name == "..") continue;
      if (fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD) != 0) continue;
      // The type that the directory gives; only an unknown one costs a stat.
      bool regular = entry->d_type == DT_REG;
      // A link has a known type of its own, so it is listed but not as regular, even when it leads
      // to a regular file; list_directory would count it.
      if (entry->d_type == DT_UNKNOWN) {
        struct stat info;
        regular = ::fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
      }
      entries.push_back({std::string(name), regular});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return entries;
  }
  // A stream of the open directory `at` from its start, `at` left open.
  static DIR* reopened(int at) {
    // closedir closes the descriptor its stream was made from, so the stream gets a copy and `at`
    // stays usable.
    const int fd = ::dup(at);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (dir == nullptr && fd >= 0) ::close(fd);
    // The copy shares its read position with `at`: without this, a second listing would begin
    // where the first one ended and find nothing.
    if (dir != nullptr) ::rewinddir(dir);
    return dir;
  }
  int open_at(int at, const std::string& name, OpenMode mode) override {
    struct stat st;
    return open_regular_at(at, name, mode, st);
  }
  int open_at_and_stat(int at, const std::string& name, OpenMode mode, FileInfo& info) override {
    struct stat st;
    const int fd = open_regular_at(at, name, mode, st);
    if (fd >= 0) info = info_from(st);
    return fd;
  }
  std::string current_directory() override {
    std::vector<char> buffer(256);
    for (;;) {
      if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
      // ERANGE means only that the buffer is too small, and it grows from 256 to 512 to 1024 and
      // on. Any other error gives an empty string.
      if (errno != ERANGE) return {};
      buffer.resize(buffer.size() * 2);
    }
  }
  int change_directory(const std::string& path) override { return ::chdir(path.c_str()); }
  std::optional<std::string> environment(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    // A variable set to nothing gives an empty string, one not set gives no value.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
  std::optional<FileInfo> program_file() override {
    struct stat st;
    // Follows the link in /proc to the program now running, whatever name it was started by.
    if (::stat("/proc/self/exe", &st) != 0) return std::nullopt;
    return info_from(st);
  }
  std::uint32_t user_id() override { return static_cast<std::uint32_t>(::geteuid()); }
  void pause(int milliseconds) override {
    // 1500 milliseconds become 1 second and 500'000'000 nanoseconds; the second field must stay
    // below one second or nanosleep refuses it.
    struct timespec wait = {milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000L};
    // An interrupted sleep leaves the time remaining in `wait`, so the next round sleeps only the
    // rest.
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {}
  }
  std::int64_t now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  std::optional<CalendarTime> local_time(std::int64_t seconds) override {
    const auto t = static_cast<std::time_t>(seconds);
    struct tm parts;
    if (::localtime_r(&t, &parts) == nullptr) return std::nullopt;
    // The system counts years from 1900 and months from 0: 126 and 11 become 2026 and 12.
    return CalendarTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                        parts.tm_hour,        parts.tm_min,     parts.tm_sec};
  }
  void log_change(ChangeTrail trail, const std::string& line) override {
    // The initializer of a local static runs once, so the log is opened at the first change and
    // not again.
    static const bool opened = [] {
      ::openlog("bkadmin", LOG_PID, LOG_USER);
      return true;
    }();
    (void)opened;
    // Who makes the changes stays the same for the run: asked once, for a
    // batch makes many.
    static const std::string who = [] {
      const char* terminal = nullptr;
      // The first of standard input, output and error that is a terminal names it, so redirecting
      // one of them does not hide it. A job started without one is logged with "none".
      for (const int fd : {0, 1, 2}) {
        if ((terminal = ::ttyname(fd)) != nullptr) break;
      }
      return " (uid " + std::to_string(::getuid()) + ", terminal " + (terminal != nullptr ? terminal : "none") + ")";
    }();
    // The line goes in as an argument of the format and never as the format itself, so a % in it
    // is logged as it stands.
    const int facility = trail == ChangeTrail::kUsers ? LOG_AUTHPRIV : LOG_USER;
    ::syslog(facility | LOG_NOTICE, "%s%s", line.c_str(), who.c_str());
  }
};

}  // namespace

// Made at the first call and kept until the program ends, so the pointers and references that
// other objects hold to it stay valid.
Platform& system_platform() {
  static SystemPlatform platform;
  return platform;
}

}  // namespace bk
