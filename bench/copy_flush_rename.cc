// The floor of a save: the file read through and written to a new file
// beside it, flushed, put in its place by a rename, and the directory
// flushed; what a save must do at the least to replace a file durably.
//   copy_flush_rename FILE [BACKUP]
// With BACKUP, also what a save under a lock that keeps the previous file
// must do at the least: a write lock on FILE.lck held from the start to
// the end, and the previous file given a second name before the rename,
// which then takes BACKUP's.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: copy_flush_rename FILE [BACKUP]\n");
    return 2;
  }
  const std::string path = argv[1];
  const std::string copy = path + ".floor";
  const bool backup = argc == 3;
  int lock_fd = -1;
  if (backup) {
    lock_fd = ::open((path + ".lck").c_str(), O_RDWR | O_CREAT, 0644);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    if (lock_fd < 0 || ::fcntl(lock_fd, F_OFD_SETLK, &lock) != 0) return 1;
  }
  const int in = ::open(path.c_str(), O_RDONLY);
  const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) return 1;
  std::vector<char> buffer(1024 * 1024);
  for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;) {
    if (::write(out, buffer.data(), static_cast<size_t>(n)) != n) return 1;
  }
  if (::fsync(out) != 0 || ::close(out) != 0 || ::close(in) != 0) return 1;
  const std::string kept = path + ".kept";
  if (backup && ::link(path.c_str(), kept.c_str()) != 0) return 1;
  if (::rename(copy.c_str(), path.c_str()) != 0) return 1;
  const std::string::size_type slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir < 0 || ::fsync(dir) != 0 || ::close(dir) != 0) return 1;
  if (backup && ::rename(kept.c_str(), argv[2]) != 0) return 1;
  return lock_fd < 0 || ::close(lock_fd) == 0 ? 0 : 1;
}
