#include "users/create_user_file.h"

#include <cstdio>

#include "runtime/file.h"
#include "users/user_file_format.h"
#include "users/user_record_writer.h"

namespace bk {
namespace {

constexpr std::size_t kMaxUserFilePath = 129;

std::string with_path(const char* format, const std::string& path) {
  std::string text(path.size() + 64, '\0');
  const int n = std::snprintf(text.data(), text.size(), format, path.c_str());
  text.resize(static_cast<std::size_t>(n));
  return text;
}

}  // namespace

std::uint8_t parse_muser(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Arithmetic modulo 256 gives the low 8 bits of any length of digits.
  std::uint8_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = static_cast<std::uint8_t>(value * 10 + (text[i] - '0'));
  }
  return negative ? static_cast<std::uint8_t>(-value) : value;
}

Status create_user_file(Platform& platform, const std::vector<std::string>& params,
                        std::string& created_path) {
  namespace h = user_header_layout;
  if (params.size() != 4 && params.size() != 5) return Status::error(std::string(kCreateUsage));
  const std::string path =
      params.size() == 5 ? params[4] + "/" + std::string(kUserFileName) : std::string(kUserFileName);
  // Values that do not fit their fields are refused rather than cut.
  if (params[0].size() >= h::kSnoSize || params[1].size() >= h::kRtoSize ||
      params[3].size() >= h::kTntdirSize || path.size() > kMaxUserFilePath) {
    return Status::error(std::string(kCreateUsage));
  }

  UserFileHeader header;
  header.sno = params[0];
  header.rto = params[1];
  header.muser = parse_muser(params[2]);
  header.tntdir = params[3];

  File file = File::create(platform, path);
  if (!file.is_open()) {
    return Status::error(with_path("Error creating initialization file %s, fd = -1\n", path));
  }
  const std::string write_failed = with_path("Error writing initialization file %s\n", path);
  const UserHeaderBytes header_bytes = encode_user_header(header);
  if (file.write_fully(header_bytes) != header_bytes.size()) return Status::error(write_failed);

  struct Builtin {
    std::uint32_t slot;
    const char* name;
    bool flag_two;
  };
  for (const Builtin user : {Builtin{0, "super", true}, Builtin{1, "guest", false}}) {
    switch (write_user_record(file, user.slot, user.name, "", user.flag_two, nullptr)) {
      case RecordWrite::kWritten: break;
      case RecordWrite::kLockRefused:
        return Status::error(with_path("Initialization file %s is locked by another user\n", path));
      case RecordWrite::kFailed: return Status::error(write_failed);
    }
  }
  if (!file.close()) return Status::error(write_failed);
  created_path = path;
  return Status::ok();
}

}  // namespace bk
