// The floor of a job that reads a file through and makes one record of it
// durable: the file read in pieces of 1 MiB, as the program reads a
// network drive, then its last 208 bytes written back in place and
// flushed to the disk.
//   cat_and_flush FILE
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cat_and_flush FILE\n");
    return 2;
  }
  const int fd = ::open(argv[1], O_RDWR);
  if (fd < 0) return 1;
  std::vector<char> buffer(std::size_t{1} << 20);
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
