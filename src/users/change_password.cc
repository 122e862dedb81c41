#include "users/change_password.h"

#include "runtime/drive/file.h"
#include "runtime/text/text_format.h"
#include "users/user_file_search.h"
#include "users/user_record_writer.h"
#include "users/user_trail.h"
#include "users/user_write_results.h"

namespace bk {

// An answer is refused as soon as it is read: a NUL byte, or more than a
// password holds (an overlong line is kept bounded, so it is too long).
Status check_new_password(const std::string& answer) {
  if (answer.find('\0') != std::string::npos) return Status::refused(std::string(kPasswordWithNul));
  if (answer.size() > kMaxPasswordLength) return Status::refused(std::string(kPasswordTooLong));
  return Status::ok();
}

Status read_new_password(const ConsoleIo& console, std::string& password) {
  const std::string first = console.read_password("Please enter new password:");
  if (Status s = check_new_password(first); !s.is_ok()) return s;
  const std::string second = console.read_password("Enter new password again for verification:");
  if (Status s = check_new_password(second); !s.is_ok()) return s;
  // Nothing was changed: a script must be able to tell.
  if (first != second) return Status::refused(std::string(kEntriesDiffer));
  password = first;
  return Status::ok();
}

Status change_password(Platform& platform, std::string_view program_name, const std::vector<std::string>& params,
                       const ConsoleIo& console,
                       const std::function<void(const std::string&, const std::optional<FileInfo>&)>& found) {
  UserFileSearch search = find_user_file(platform, program_name);
  if (search.read_error != 0) {
    return Status::error(read_failure_message("user file " + escape_text(search.unread), search.read_error));
  }
  if (!search.path) {
    if (!search.passed_over.empty()) {
      console.write_error(std::string(program_name) + ": " + passed_over_message(escape_text(search.passed_over)) +
                          "\n");
    }
    return Status::error(std::string(kUserFileNotFound));
  }
  if (found) found(*search.path, search.opened.opened());
  if (params.empty()) return Status::error(std::string(kChangePasswordUsage));
  const std::string& uname = params[0];

  UserFile user_file(platform, std::move(search));
  Login login;
  Status status = login_user(user_file, uname, console.read_password, login);
  if (!status.is_ok()) return status;

  std::string first;
  if (Status asked = read_new_password(console, first); !asked.is_ok()) {
    if (asked.message() != kEntriesDiffer) return asked;
    // This job's own words for it, on a line of their own.
    console.write_error(std::string(kEntriesDiffer) + "\n");
    return Status::told();
  }

  console.write_error("Please wait a moment ... ");
  // Read and write: the record is read again under its lock.
  File file = user_file.open(OpenMode::kReadWrite);
  if (!file.is_open()) return Status::error(std::string(kErrorOpeningUserFile));
  // The record is read again under its lock, so a log-in recorded by another
  // workstation since our scan survives the rewrite; a slot given to
  // somebody else meanwhile is left alone.
  const std::int64_t now = platform.now();
  const RecordWrite written = update_user_record(
      file, login.slot, uname, [&](UserRecord& record) { set_user_password(record, uname, first, true, now); });
  // The Part's words for a user gone from the slot since the log-in.
  if (written == RecordWrite::kNotThatUser) return Status::refused(std::string(kInvalidPassword));
  if (written == RecordWrite::kUnconfirmed) return Status::error(std::string(kPasswordUnconfirmed));
  if (Status failed = job_status(written, uname); !failed.is_ok()) return failed;
  // The record was flushed or read back as written: a close that fails now
  // changes nothing of what the drive holds.
  (void)file.close();
  tell_user_trail(user_file, kPasswordChanged, uname);
  console.write_error("Password changed\n");
  return Status::ok();
}

}  // namespace bk
