// The floor of a job that reads files through, as the program reads a
// network drive: in pieces of 1 MiB, one call each, to standard output.
// (cat reads in pieces of 128 KiB, eight calls where the program makes
// one.)
//   read_in_pieces FILE...
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: read_in_pieces FILE...\n");
    return 2;
  }
  std::vector<char> buffer(std::size_t{1} << 20);
  for (int i = 1; i < argc; ++i) {
    const int fd = ::open(argv[i], O_RDONLY);
    if (fd < 0) return 1;
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
      if (::write(1, buffer.data(), static_cast<size_t>(n)) != n) return 1;
    }
    ::close(fd);
  }
  return 0;
}
