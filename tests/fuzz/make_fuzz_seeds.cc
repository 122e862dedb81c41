// Writes the seed corpora of the fuzzers from valid files:
//   make_fuzz_seeds OUT_DIR HELP_FILE
// Each fuzzer gets OUT_DIR/<fuzzer>/seed-N, with the choice bytes it reads
// first in front of the file.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/data_file_bytes.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The results of mkdir are ignored, so a directory that exists is used again. Seeds are numbered
// from 0, and a later run with fewer seeds leaves the higher numbers of an earlier one in place.
void seed(const std::string& out, const std::string& fuzzer, const std::vector<Bytes>& seeds) {
  const std::string dir = out + "/" + fuzzer;
  mkdir(dir.c_str(), 0755);
  for (std::size_t i = 0; i < seeds.size(); ++i) bk::test::write_bytes(dir + "/seed-" + std::to_string(i), seeds[i]);
}

// The prefix must be as long as what the harness reads first: one byte for the user, styles and
// library files, six for fuzz_saves.
Bytes with(Bytes prefix, const Bytes& file) {
  prefix.insert(prefix.end(), file.begin(), file.end());
  return prefix;
}

// Copies by iterators, so NUL bytes inside the text survive.
Bytes text(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

int main(int argc, char** argv) {
  using namespace bk::test;
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_fuzz_seeds OUT_DIR HELP_FILE\n");
    return 2;
  }
  const std::string out = argv[1];
  // Made first because seed creates only the one level below it.
  mkdir(out.c_str(), 0755);
  const Bytes users =
      user_file_bytes("/srv/specs", 3, {{"super", ""}, {"guest", "pw"}, {""}, {"bob", "", 7, 5, 99, "F"}});
  const Bytes styles =
      styles_file_bytes({{.name = "Alpha", .type = 12, .category = 2, .flags = 1, .block = pattern(9, 1)},
                         {.name = "Beta", .block = pattern(3, 2)},
                         {.name = "Gamma", .type = 4095, .category = 6, .block = pattern(20, 3)}},
                        20, BlockLayout::kScattered);
  const Bytes library =
      spec_library_bytes({{"ONE", 0x0005, pattern(30, 1)}, {"TWO", 0, pattern(5, 2)}}, 30, BlockLayout::kScattered);
  // Byte 0 asks for "super". From 128 on the byte picks a slot: with these four records 129 % 4 is
  // 1, guest, and 131 % 4 is 3, bob.
  seed(out, "fuzz_user_file", {with({0}, users), with({129}, users), with({131}, users)});
  // 0x05 deletes the first and third style and keeps the second.
  seed(out, "fuzz_styles", {with({0}, styles), with({0x05}, styles)});
  seed(out, "fuzz_spec_library", {with({0}, library), with({0x02}, library)});
  std::ifstream help(argv[2], std::ios::binary);
  std::stringstream help_text;
  help_text << help.rdbuf();
  seed(out, "fuzz_help", {text(help_text.str()), text("[A] T\nline\n---\nnext\n")});
  // Lengths are given because the texts hold NULs; 17 takes in the literal's own terminator, which
  // makes a last, empty argument. The literal is split before the 4 so that \0 and 4 are not read
  // as one octal escape.
  seed(out, "fuzz_options",
       {text(std::string("-creat\0SN\0R\0"
                         "4\0/t",
                         17)),
        text(std::string("-c12x\0-tooltech", 15)), text("-V")});
  seed(out, "fuzz_decimal", {text("  -128x"), text("+4095"), text("99999999999")});
  // The prefix is kind, marks and four fault bytes. Fault byte 0x01 sets a write budget from the
  // two bytes after it; 0x22 asks for a short write and a failing rename. Kind 2 reads the marks
  // byte but does not use it.
  seed(out, "fuzz_saves",
       {with({0, 0x02, 0x01, 0x40, 0, 0}, styles), with({1, 0x01, 0x22, 3, 0, 0}, library),
        with({2, 0, 0x01, 0x80, 0, 0}, users)});
  return 0;
}
