// Writes a user file of N users for the benchmarks (see user_file_maker.h):
//   make_user_file PATH N [logged-in|-] [SPEC_DIRECTORY]
#include <cstdio>
#include <string>

#include "user_file_maker.h"

int main(int argc, char** argv) {
  const std::string mode = argc > 3 ? argv[3] : "-";
  if (argc < 3 || argc > 5 || (mode != "logged-in" && mode != "-")) {
    std::fprintf(stderr, "usage: make_user_file PATH COUNT [logged-in|-] [SPEC_DIRECTORY]\n");
    return 2;
  }
  const std::vector<std::uint8_t> bytes =
      bk::make_user_file_bytes(std::stol(argv[2]), mode == "logged-in", argc > 4 ? argv[4] : "/tmp");
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
