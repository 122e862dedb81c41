/*
 * Builds a new user file in one pass: the header first, then the built-in users in slots 0 and 1,
 * then the close. The parameters are checked before the file is created, because creating
 * truncates. The first failure ends the job with its words, and only a successful close leads to
 * the trail entry and the path handed back.
 */
#include "users/create_user_file.h"

#include "runtime/drive/change_trail.h"

#include "runtime/drive/file.h"
#include "runtime/text/decimal.h"
#include "runtime/text/text_format.h"
#include "users/user_file_format.h"
#include "users/user_record_writer.h"

namespace bk {
namespace {

// Inclusive, and counted over directory, slash and file name together: 129 bytes pass, 130 are
// refused.
constexpr std::size_t kMaxUserFilePath = 129;

}  // namespace

std::uint8_t parse_muser(std::string_view text) { return static_cast<std::uint8_t>(parse_decimal(text)); }

Status create_user_file(Platform& platform, const std::vector<std::string>& params, std::string& created_path) {
  namespace h = user_header_layout;
  if (params.size() != 4 && params.size() != 5) return Status::error(std::string(kCreateUsage));
  const std::string path =
      params.size() == 5 ? params[4] + "/" + std::string(kUserFileName) : std::string(kUserFileName);
  // Values that do not fit their fields are refused rather than cut.
  if (params[0].size() >= h::kSnoSize || params[1].size() >= h::kRtoSize || params[3].size() >= h::kTntdirSize ||
      path.size() > kMaxUserFilePath) {
    return Status::error(std::string(kCreateUsage));
  }

  UserFileHeader header;
  header.sno = params[0];
  header.rto = params[1];
  header.muser = parse_muser(params[2]);
  header.tntdir = params[3];

  // Read and write for the owner and the group alone: whoever reads the
  // file can undo the password transform. The workstations share it
  // through the group.
  File file = File::create(platform, path, Creation::kTruncate, kUserFilePermissions);
  if (!file.is_open()) {
    return Status::error(format_text("Error creating initialization file %s, fd = -1\n", path.c_str()));
  }
  const std::string write_failed = format_text("Error writing initialization file %s\n", path.c_str());
  const UserHeaderBytes header_bytes = encode_user_header(header);
  // A short count is a failure too, so no record is written behind an incomplete header.
  if (file.write_fully(header_bytes) != header_bytes.size()) return Status::error(write_failed);

  struct Builtin {
    std::uint32_t slot;
    const char* name;
    bool flag_two;
  };
  // Both users start with an empty password. The loop returns on the first failure, so guest is
  // not attempted unless super was written.
  for (const Builtin user : {Builtin{0, "super", true}, Builtin{1, "guest", false}}) {
    const UserRecord record = new_user_record(user.name, "", user.flag_two, platform.now());
    const RecordWrite written = write_new_user_record(file, user.slot, record);
    // The break leaves only the switch, and the loop goes on to the next user. The two lock
    // results have words of their own; the rest share the write failure.
    switch (written) {
      case RecordWrite::kWritten: break;
      case RecordWrite::kLockRefused:
        return Status::error(format_text("Initialization file %s is locked by another user\n", path.c_str()));
      case RecordWrite::kLockFailed: return Status::error(lock_failure_message(written.error()));
      case RecordWrite::kNotThatUser:
      case RecordWrite::kReadFailed:
      case RecordWrite::kFailed:
      case RecordWrite::kDamaged:
      case RecordWrite::kUnconfirmed: return Status::error(write_failed);
    }
  }
  // A write error may surface only at the close, so success is neither logged nor returned before
  // it.
  if (!file.close()) return Status::error(write_failed);
  platform.log_change(ChangeTrail::kUsers, "user file created: " + trail_path(platform, path));
  // Set on success alone: after a failure the caller's string is as it was.
  created_path = path;
  return Status::ok();
}

}  // namespace bk
