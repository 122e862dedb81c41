// A network drive for the tests: a FUSE file system that passes every call
// through to one backing directory, as a file server would. Mounted twice
// over the same directory, each mount stands for one workstation's client.
//
//   bk_lock_fs carry|local|fail BACKING MOUNTPOINT [CONTROL [DELAY_US]]
//
// carry: record locks go to the "server": each open of a file through the
//   mount has its own open of the backing file, and its locks are taken
//   there, so locks through one mount are seen through every other.
// local: the file system has no lock call, so the kernel keeps each
//   mount's locks to itself (a client mounted without server locking).
// fail:  every lock call fails with ENOLCK, as when the remote locking
//   protocol breaks down.
//
// Nothing is cached: every read and every attribute comes from the backing
// directory, so one mount sees at once what another wrote.
//
// With CONTROL, the drive fails in the middle of a call on demand (see
// fault_drive.h): it counts its operations of each kind, logs each to
// CONTROL.log as "NUMBER KIND PATH MICROSECONDS" (a lock's PATH is what it
// asks: "R", "W" or "U", then START+LENGTH; the time is the monotonic
// clock's as the call arrives), and reads CONTROL before each one for
// the plan "GENERATION KIND INDEX ERRNO HOW": operation INDEX of kind KIND
// (counted from 0 since the plan's generation changed; a kernel's look-ups
// vary from run to run, the count of one kind does not) fails with ERRNO
// (HOW 1), is carried out and then answered with ERRNO (2), fails with
// every one after it (3: the server gone), or moves half of its bytes (4:
// a read or write answered short), or, a rename onto a file that is open
// through the mount, is refused with ERRNO (5: as an SMB server refuses
// it).
//
// With DELAY_US, every operation that the log counts first waits that many
// microseconds: a drive whose every call is a round trip to a server, for
// the benchmarks (the log then gives each job's count of round trips).
// BK_LOCK_FS_RENAME_OVER_OPEN=refuse makes every rename onto an open file
// answer EBUSY, as a drive served by SMB does.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shared_drive/fault_how.h"

namespace fs {

enum class Locks { kCarry, kLocal, kFail };

int g_root = -1;  // the backing directory

using How = bk::test::FaultHow;
struct Verdict {
  How how = How::kNone;
  int error = 0;
};

// The faults of the drive, when it is told where its plan is.
class Faults {
 public:
  void open(const std::string& control) {
    control_ = ::open(control.c_str(), O_RDONLY | O_CLOEXEC);
    log_ = ::open((control + ".log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
  void set_delay(useconds_t delay) { delay_ = delay; }
  // What operation `kind` on `path` must do now.
  Verdict decide(const char* kind, const char* path) {
    if (delay_ > 0) ::usleep(delay_);
    if (control_ < 0) return {};
    const std::lock_guard<std::mutex> hold(mutex_);
    char text[128] = {};
    const ssize_t n = ::pread(control_, text, sizeof text - 1, 0);
    unsigned long long generation = 0;
    char planned[32] = {};
    long index = -1;
    int error = 0, how = 0;
    if (n > 0) (void)std::sscanf(text, "%llu %31s %ld %d %d", &generation, planned, &index, &error, &how);
    if (generation != generation_) {
      generation_ = generation;
      operations_ = 0;
      of_kind_.clear();
      gone_ = false;
      (void)::ftruncate(log_, 0);
    }
    const long operation = operations_++;
    const long of_kind = of_kind_[kind]++;
    timespec arrived{};
    ::clock_gettime(CLOCK_MONOTONIC, &arrived);
    const long long micros = static_cast<long long>(arrived.tv_sec) * 1000000 + arrived.tv_nsec / 1000;
    const std::string line = std::to_string(operation) + " " + kind + " " + (path != nullptr ? path : "-") + " " +
                             std::to_string(micros) + "\n";
    (void)!::write(log_, line.data(), line.size());
    if (gone_) return {How::kFail, EIO};
    if (how == 0 || of_kind != index || std::strcmp(planned, kind) != 0) return {};
    if (static_cast<How>(how) == How::kGone) {
      gone_ = true;
      return {How::kFail, error};
    }
    return {static_cast<How>(how), error};
  }

 private:
  std::mutex mutex_;
  int control_ = -1, log_ = -1;
  useconds_t delay_ = 0;
  unsigned long long generation_ = 0;
  long operations_ = 0;
  std::map<std::string, long> of_kind_;
  bool gone_ = false;
};

Faults g_faults;

// Runs `op` (its result: 0 or more, or -errno) as the plan says.
template <class Op>
int faulted(const char* kind, const char* path, Op op) {
  const Verdict verdict = g_faults.decide(kind, path);
  if (verdict.how == How::kFail) return -verdict.error;
  const int r = op();
  if (r >= 0 && verdict.how == How::kDoneThenFail) return -verdict.error;
  return r;
}

// One open of a file through the mount. Its reads and writes go through
// one backing open; the locks of each lock owner (a process for classic
// record locks, the open itself for open-file-description locks) through
// another open of their own, so that the server keeps them apart exactly
// as the client's kernel would, and dropping one owner's locks (at a
// close by that process) leaves the others'.
struct OpenFile {
  int fd = -1;
  int access = O_RDONLY;
  std::mutex mutex;
  std::map<uint64_t, int> lock_fds;  // by lock owner

  ~OpenFile() {
    for (const auto& [owner, lock_fd] : lock_fds) ::close(lock_fd);
    if (fd >= 0) ::close(fd);
  }
  // The backing open that holds `owner`'s locks; -1 with errno set.
  int lock_fd(uint64_t owner) {
    const std::lock_guard<std::mutex> hold(mutex);
    if (const auto found = lock_fds.find(owner); found != lock_fds.end()) return found->second;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int opened = ::open(self.c_str(), access | O_CLOEXEC);
    if (opened >= 0) lock_fds[owner] = opened;
    return opened;
  }
};

std::mutex g_files_mutex;
std::map<uint64_t, std::unique_ptr<OpenFile>> g_files;  // by file handle
uint64_t g_next_handle = 1;

uint64_t keep_open(int fd, int flags) {
  auto file = std::make_unique<OpenFile>();
  file->fd = fd;
  file->access = flags & O_ACCMODE;
  const std::lock_guard<std::mutex> hold(g_files_mutex);
  const uint64_t handle = g_next_handle++;
  g_files[handle] = std::move(file);
  return handle;
}

OpenFile& file_of(const fuse_file_info* fi) {
  const std::lock_guard<std::mutex> hold(g_files_mutex);
  return *g_files.at(fi->fh);
}

int fd_of(const fuse_file_info* fi) { return file_of(fi).fd; }

// Paths arrive as "/a/b"; every call is made relative to the backing directory.
std::string rel(const char* path) { return path[1] == '\0' ? std::string(".") : std::string(path + 1); }

int result(int r) { return r < 0 ? -errno : 0; }

void* init(fuse_conn_info*, fuse_config* cfg) {
  cfg->use_ino = 1;
  cfg->hard_remove = 1;  // no hidden names for removed open files
  cfg->nullpath_ok = 1;
  cfg->direct_io = 1;
  // Every look-up goes to the drive unless BK_LOCK_FS_CACHE_SECONDS says
  // for how long the kernel may keep names and attributes, as the kernel's
  // SMB and NFS clients do (a second or more).
  const char* cache = std::getenv("BK_LOCK_FS_CACHE_SECONDS");
  const double seconds = cache != nullptr ? std::strtod(cache, nullptr) : 0.0;
  cfg->entry_timeout = seconds;
  cfg->attr_timeout = seconds;
  cfg->negative_timeout = 0;
  cfg->kernel_cache = 0;
  return nullptr;
}

int getattr(const char* path, struct stat* st, fuse_file_info* fi) {
  return faulted("getattr", path, [&]() -> int {
    if (fi != nullptr) return result(::fstat(fd_of(fi), st));
    return result(::fstatat(g_root, rel(path).c_str(), st, AT_SYMLINK_NOFOLLOW));
  });
}

int access(const char* path, int mask) {
  return faulted("access", path, [&]() -> int { return result(::faccessat(g_root, rel(path).c_str(), mask, 0)); });
}

int readlink(const char* path, char* buffer, size_t size) {
  const ssize_t n = ::readlinkat(g_root, rel(path).c_str(), buffer, size - 1);
  if (n < 0) return -errno;
  buffer[n] = '\0';
  return 0;
}

int opendir(const char* path, fuse_file_info* fi) {
  return faulted("opendir", path, [&]() -> int {
    const int fd = ::openat(g_root, rel(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
  });
}

int readdir(const char*, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* fi, fuse_readdir_flags) {
  return faulted("readdir", nullptr, [&]() -> int {
    const int fd = ::dup(static_cast<int>(fi->fh));
    if (fd < 0) return -errno;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      ::close(fd);
      return -errno;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
      if (fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
    }
    ::closedir(dir);
    return 0;
  });
}

int releasedir(const char*, fuse_file_info* fi) { return result(::close(static_cast<int>(fi->fh))); }

int fsyncdir(const char*, int, fuse_file_info* fi) {
  return faulted("fsyncdir", nullptr, [&]() -> int { return result(::fsync(static_cast<int>(fi->fh))); });
}

int mkdir(const char* path, mode_t mode) {
  return faulted("mkdir", path, [&] { return result(::mkdirat(g_root, rel(path).c_str(), mode)); });
}
int unlink(const char* path) {
  return faulted("unlink", path, [&] { return result(::unlinkat(g_root, rel(path).c_str(), 0)); });
}
int rmdir(const char* path) { return result(::unlinkat(g_root, rel(path).c_str(), AT_REMOVEDIR)); }
int symlink(const char* target, const char* path) { return result(::symlinkat(target, g_root, rel(path).c_str())); }
int link(const char* from, const char* to) {
  return faulted("link", to, [&] { return result(::linkat(g_root, rel(from).c_str(), g_root, rel(to).c_str(), 0)); });
}
bool g_refuse_rename_over_open = false;

// Whether `path` names a file that some open through the mount holds.
bool open_through_mount(const char* path) {
  struct stat target {};
  if (::fstatat(g_root, rel(path).c_str(), &target, AT_SYMLINK_NOFOLLOW) != 0) return false;
  const std::lock_guard<std::mutex> hold(g_files_mutex);
  for (const auto& [handle, file] : g_files) {
    struct stat st {};
    if (::fstat(file->fd, &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino) return true;
  }
  return false;
}

int rename(const char* from, const char* to, unsigned int flags) {
  const Verdict verdict = g_faults.decide("rename", to);
  if (verdict.how == How::kFail) return -verdict.error;
  if (verdict.how == How::kRefusedOverOpen || g_refuse_rename_over_open) {
    if (open_through_mount(to)) return verdict.how == How::kRefusedOverOpen ? -verdict.error : -EBUSY;
  }
  const int r = result(::renameat2(g_root, rel(from).c_str(), g_root, rel(to).c_str(), flags));
  if (r >= 0 && verdict.how == How::kDoneThenFail) return -verdict.error;
  return r;
}

int chmod(const char* path, mode_t mode, fuse_file_info* fi) {
  return faulted("chmod", path, [&]() -> int {
    if (fi != nullptr) return result(::fchmod(fd_of(fi), mode));
    return result(::fchmodat(g_root, rel(path).c_str(), mode, 0));
  });
}

int chown(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
  return faulted("chown", path, [&]() -> int {
    if (fi != nullptr) return result(::fchown(fd_of(fi), uid, gid));
    return result(::fchownat(g_root, rel(path).c_str(), uid, gid, AT_SYMLINK_NOFOLLOW));
  });
}

int truncate(const char* path, off_t size, fuse_file_info* fi) {
  return faulted("truncate", path, [&]() -> int {
    if (fi != nullptr) return result(::ftruncate(fd_of(fi), size));
    const int fd = ::openat(g_root, rel(path).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return -errno;
    const int r = result(::ftruncate(fd, size));
    ::close(fd);
    return r;
  });
}

int utimens(const char* path, const struct timespec times[2], fuse_file_info* fi) {
  return faulted("utimens", path, [&]() -> int {
    if (fi != nullptr) return result(::futimens(fd_of(fi), times));
    return result(::utimensat(g_root, rel(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
  });
}

int open(const char* path, fuse_file_info* fi) {
  return faulted("open", path, [&]() -> int {
    const int fd = ::openat(g_root, rel(path).c_str(), fi->flags | O_CLOEXEC);
    if (fd < 0) return -errno;
    fi->fh = keep_open(fd, fi->flags);
    return 0;
  });
}

int create(const char* path, mode_t mode, fuse_file_info* fi) {
  return faulted("create", path, [&]() -> int {
    const int fd = ::openat(g_root, rel(path).c_str(), fi->flags | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) return -errno;
    fi->fh = keep_open(fd, fi->flags);
    return 0;
  });
}

// A read or write answered short moves half of what it was asked.
size_t planned_size(const Verdict& verdict, size_t size) {
  return verdict.how == How::kShort && size > 1 ? size / 2 : size;
}

int read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  const Verdict verdict = g_faults.decide("read", path);
  if (verdict.how == How::kFail) return -verdict.error;
  const ssize_t n = ::pread(fd_of(fi), buffer, planned_size(verdict, size), offset);
  if (n >= 0 && verdict.how == How::kDoneThenFail) return -verdict.error;
  return n < 0 ? -errno : static_cast<int>(n);
}

int write(const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  const Verdict verdict = g_faults.decide("write", path);
  if (verdict.how == How::kFail) return -verdict.error;
  const ssize_t n = ::pwrite(fd_of(fi), buffer, planned_size(verdict, size), offset);
  if (n >= 0 && verdict.how == How::kDoneThenFail) return -verdict.error;
  return n < 0 ? -errno : static_cast<int>(n);
}

int statfs(const char*, struct statvfs* st) { return result(::fstatvfs(g_root, st)); }

// What a close answers.
int flush(const char* path, fuse_file_info*) {
  return faulted("flush", path, [] { return 0; });
}

// Closing the backing opens drops every lock taken through this open.
int release(const char*, fuse_file_info* fi) {
  const std::lock_guard<std::mutex> hold(g_files_mutex);
  g_files.erase(fi->fh);
  return 0;
}

int fsync(const char*, int data_only, fuse_file_info* fi) {
  return faulted("fsync", nullptr, [&]() -> int {
    const int fd = fd_of(fi);
    return result(data_only != 0 ? ::fdatasync(fd) : ::fsync(fd));
  });
}

// Each lock owner's locks are open-file-description locks on its own
// backing open: they conflict with every other owner's, through this
// mount or another.
int carry_lock(const char*, fuse_file_info* fi, int cmd, struct flock* lock) {
  const char* type = lock->l_type == F_UNLCK ? "U" : lock->l_type == F_WRLCK ? "W" : "R";
  const std::string asked = (cmd == F_GETLK ? std::string("?") : std::string(type)) + std::to_string(lock->l_start) +
                            "+" + std::to_string(lock->l_len);
  return faulted("lock", asked.c_str(), [&]() -> int {
    const int fd = file_of(fi).lock_fd(fi->lock_owner);
    if (fd < 0) return -errno;
    const int command = cmd == F_GETLK ? F_OFD_GETLK : cmd == F_SETLKW ? F_OFD_SETLKW : F_OFD_SETLK;
    lock->l_pid = 0;
    if (::fcntl(fd, command, lock) != 0) return -errno;
    return 0;
  });
}

int failing_lock(const char*, fuse_file_info*, int, struct flock*) { return -ENOLCK; }

}  // namespace fs

int main(int argc, char** argv) {
  if (argc < 4 || argc > 6) {
    std::fprintf(stderr, "usage: bk_lock_fs carry|local|fail BACKING MOUNTPOINT [CONTROL [DELAY_US]]\n");
    return 2;
  }
  if (argc >= 5) fs::g_faults.open(argv[4]);
  if (argc == 6) fs::g_faults.set_delay(static_cast<useconds_t>(std::strtoul(argv[5], nullptr, 10)));
  const char* over_open = std::getenv("BK_LOCK_FS_RENAME_OVER_OPEN");
  fs::g_refuse_rename_over_open = over_open != nullptr && std::strcmp(over_open, "refuse") == 0;
  const std::string mode = argv[1];
  fs::Locks locks = fs::Locks::kCarry;
  if (mode == "local") {
    locks = fs::Locks::kLocal;
  } else if (mode == "fail") {
    locks = fs::Locks::kFail;
  } else if (mode != "carry") {
    std::fprintf(stderr, "bk_lock_fs: unknown lock mode '%s'\n", argv[1]);
    return 2;
  }
  fs::g_root = ::open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fs::g_root < 0) {
    std::fprintf(stderr, "bk_lock_fs: %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }

  fuse_operations ops = {};
  ops.init = fs::init;
  ops.getattr = fs::getattr;
  ops.access = fs::access;
  ops.readlink = fs::readlink;
  ops.opendir = fs::opendir;
  ops.readdir = fs::readdir;
  ops.releasedir = fs::releasedir;
  ops.fsyncdir = fs::fsyncdir;
  ops.mkdir = fs::mkdir;
  ops.unlink = fs::unlink;
  ops.rmdir = fs::rmdir;
  ops.symlink = fs::symlink;
  ops.link = fs::link;
  ops.rename = fs::rename;
  ops.chmod = fs::chmod;
  ops.chown = fs::chown;
  ops.truncate = fs::truncate;
  ops.utimens = fs::utimens;
  ops.open = fs::open;
  ops.create = fs::create;
  ops.read = fs::read;
  ops.write = fs::write;
  ops.statfs = fs::statfs;
  ops.flush = fs::flush;
  ops.release = fs::release;
  ops.fsync = fs::fsync;
  if (locks == fs::Locks::kCarry) ops.lock = fs::carry_lock;
  if (locks == fs::Locks::kFail) ops.lock = fs::failing_lock;

  const std::string options = "fsname=bklockfs,subtype=bklockfs";
  // A drive that fails on demand answers one call at a time, so that its
  // operations come in the same order run after run.
  std::vector<std::string> args = {argv[0], "-f", "-o", options, argv[3]};
  if (argc >= 5) args.insert(args.begin() + 2, "-s");
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  return fuse_main(static_cast<int>(pointers.size()), pointers.data(), &ops, nullptr);
}
