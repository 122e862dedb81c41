// Writes a user file of N users (user00001 ... with empty passwords) for the
// benchmarks: make_user_file PATH N
#include <cstdio>
#include <cstdlib>
#include <string>

#include "users/user_file_format.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_user_file PATH COUNT\n");
    return 2;
  }
  const long count = std::strtol(argv[2], nullptr, 10);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  bk::UserFileHeader header;
  header.tntdir = "/tmp";
  header.muser = 1;
  const auto header_bytes = bk::encode_user_header(header);
  std::fwrite(header_bytes.data(), 1, header_bytes.size(), out);
  for (long i = 0; i < count; ++i) {
    bk::UserRecord record = bk::fresh_user_record();
    record.index = static_cast<std::uint16_t>(i);
    record.stamp = 1000 + static_cast<std::uint32_t>(i);
    const std::string digits = std::to_string(i);
    record.name = "user" + std::string(digits.size() < 5 ? 5 - digits.size() : 0, '0') + digits;
    bk::store_password(record, "");
    const auto bytes = bk::encode_user_record(record);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
