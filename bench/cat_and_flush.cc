// The floor of a job that reads a file through and makes one record of it
// durable: the file read in pieces of 1 MiB, as the program reads a
// network drive, then its last 208 bytes written back in place and
// flushed to the disk. With --login, first the log-in that a job asking
// for super's password makes: the header and super's record, in one read.
//   cat_and_flush [--login] FILE
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  const bool login = argc == 3 && std::strcmp(argv[1], "--login") == 0;
  if (argc != 2 && !login) {
    std::fprintf(stderr, "usage: cat_and_flush [--login] FILE\n");
    return 2;
  }
  const char* path = argv[argc - 1];
  std::vector<char> buffer(std::size_t{1} << 20);
  if (login) {
    constexpr std::size_t kHeaderAndSuper = 176 + 208;  // the header, then record 0
    const int user_file = ::open(path, O_RDONLY);
    if (user_file < 0 || ::read(user_file, buffer.data(), kHeaderAndSuper) < 0) return 1;
    ::close(user_file);
  }
  const int fd = ::open(path, O_RDWR);
  if (fd < 0) return 1;
  for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
    if (::write(1, buffer.data(), static_cast<size_t>(n)) != n) return 1;
  }
  constexpr off_t kRecord = 208;
  const off_t end = ::lseek(fd, 0, SEEK_END);
  if (end < kRecord || ::pread(fd, buffer.data(), kRecord, end - kRecord) != kRecord ||
      ::pwrite(fd, buffer.data(), kRecord, end - kRecord) != kRecord || ::fsync(fd) != 0) {
    return 1;
  }
  return ::close(fd) == 0 ? 0 : 1;
}
