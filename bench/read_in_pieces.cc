// The floor of a job that reads files through, as the program reads a
// network drive: in pieces of 1 MiB, one call each, to standard output.
// (cat reads in pieces of 128 KiB, eight calls where the program makes
// one.) With --login USER_FILE first, the log-in that a job asking for
// super's password makes before: the user file's header and super's
// record, in one read.
//   read_in_pieces [--login USER_FILE] FILE...
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kHeaderAndSuper = 176 + 208;  // the header, then record 0

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  std::vector<char> buffer(std::size_t{1} << 20);
  if (argc > 2 && std::strcmp(argv[1], "--login") == 0) {
    const int fd = ::open(argv[2], O_RDONLY);
    if (fd < 0 || ::read(fd, buffer.data(), kHeaderAndSuper) < 0) return 1;
    ::close(fd);
    first = 3;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: read_in_pieces [--login USER_FILE] FILE...\n");
    return 2;
  }
  for (int i = first; i < argc; ++i) {
    const int fd = ::open(argv[i], O_RDONLY);
    if (fd < 0) return 1;
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
      if (::write(1, buffer.data(), static_cast<size_t>(n)) != n) return 1;
    }
    ::close(fd);
  }
  return 0;
}
