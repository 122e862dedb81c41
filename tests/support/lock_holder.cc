/*
 * Holds a record lock from a forked child, because fcntl locks belong to a process and do not
 * conflict within it. The constructor waits for the child's one-byte answer; the destructor closes
 * the release pipe, which ends the child's read and, with its exit, the lock.
 */
#include "support/lock_holder.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace bk::test {

LockHolder::LockHolder(const std::string& path, bool write, std::int64_t offset, std::int64_t length) {
  int ready[2], release[2];
  if (pipe(ready) != 0 || pipe(release) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    const int fd = ::open(path.c_str(), write ? O_RDWR : O_RDONLY);
    struct flock lock = {};
    lock.l_type = static_cast<short>(write ? F_WRLCK : F_RDLCK);
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(length);
    // F_SETLK does not wait, so a lock already taken elsewhere answers 'n', as does a failed open.
    const char answer = (fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0) ? 'y' : 'n';
    (void)!::write(ready[1], &answer, 1);
    char byte;
    (void)!::read(release[0], &byte, 1);
    _exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  release_ = release[1];
  // Stays 'n' if the child ends without answering.
  char answer = 'n';
  (void)!::read(ready[0], &answer, 1);
  ::close(ready[0]);
  held_ = answer == 'y';
}

LockHolder::~LockHolder() {
  ::close(release_);
  int status = 0;
  waitpid(pid_, &status, 0);
}

}  // namespace bk::test
