// The floor of a save: the file read through and written to a new file
// beside it, flushed, put in its place by a rename, and the directory
// flushed; what a save must do at the least to replace a file durably.
//   copy_flush_rename FILE [BACKUP | --locked]
// With BACKUP, also what a save under a lock that keeps the previous file
// must do at the least (the honest floor of a styles save): a write lock
// on FILE.lck held from the start to the end, one listing of the directory
// (for the leftovers of saves that did not finish), a look at FILE (is it
// still the file the editor opened?) and at the open copy, and the
// previous file given a second name before the rename, which then takes
// BACKUP's. With --locked, the same without the backup (a library's).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: copy_flush_rename FILE [BACKUP | --locked]\n");
    return 2;
  }
  const std::string path = argv[1];
  const std::string copy = path + ".floor";
  const bool locked = argc == 3;
  const bool backup = locked && std::strcmp(argv[2], "--locked") != 0;
  int lock_fd = -1;
  if (locked) {
    lock_fd = ::open((path + ".lck").c_str(), O_RDWR | O_CREAT, 0644);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    if (lock_fd < 0 || ::fcntl(lock_fd, F_OFD_SETLK, &lock) != 0) return 1;
  }
  const std::string::size_type slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  if (locked) {
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) return 1;
    while (::readdir(listing) != nullptr) {}
    ::closedir(listing);
    struct stat now {};
    if (::stat(path.c_str(), &now) != 0) return 1;
  }
  const int in = ::open(path.c_str(), O_RDONLY);
  const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) return 1;
  if (locked) {
    struct stat made {};
    if (::fstat(out, &made) != 0) return 1;
  }
  std::vector<char> buffer(1024 * 1024);
  for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;) {
    if (::write(out, buffer.data(), static_cast<size_t>(n)) != n) return 1;
  }
  if (::fsync(out) != 0 || ::close(out) != 0 || ::close(in) != 0) return 1;
  const std::string kept = path + ".kept";
  if (backup && ::link(path.c_str(), kept.c_str()) != 0) return 1;
  if (::rename(copy.c_str(), path.c_str()) != 0) return 1;
  const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir < 0 || ::fsync(dir) != 0 || ::close(dir) != 0) return 1;
  if (backup && ::rename(kept.c_str(), argv[2]) != 0) return 1;
  return lock_fd < 0 || ::close(lock_fd) == 0 ? 0 : 1;
}
