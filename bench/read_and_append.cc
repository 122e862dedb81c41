// The floor of a batch that adds users: the user file read through in the
// program's pieces, then COUNT new records written at its end and flushed.
//   read_and_append FILE COUNT [PIECE_BYTES]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: read_and_append FILE COUNT [PIECE_BYTES]\n");
    return 2;
  }
  constexpr off_t kRecord = 208;
  const long count = std::atol(argv[2]);
  const std::size_t piece = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : std::size_t{1} << 20;
  const int fd = ::open(argv[1], O_RDWR);
  if (fd < 0 || count < 1 || piece == 0) return 1;
  std::vector<char> buffer(piece);
  off_t end = 0;
  for (ssize_t n; (n = ::pread(fd, buffer.data(), buffer.size(), end)) > 0;) end += n;
  // The new records: the last one's bytes, COUNT times.
  std::vector<char> records(static_cast<std::size_t>(count * kRecord));
  if (end < kRecord || ::pread(fd, records.data(), kRecord, end - kRecord) != kRecord) return 1;
  for (long i = 1; i < count; ++i) std::copy(records.begin(), records.begin() + kRecord, records.begin() + i * kRecord);
  if (::pwrite(fd, records.data(), records.size(), end) != static_cast<ssize_t>(records.size()) || ::fsync(fd) != 0) {
    return 1;
  }
  return ::close(fd) == 0 ? 0 : 1;
}
