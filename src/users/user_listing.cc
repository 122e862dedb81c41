#include "users/user_listing.h"

#include "runtime/text_format.h"
#include "users/login.h"
#include "users/user_file_reader.h"

namespace bk {
namespace {

std::string_view kind_of(std::string_view name) {
  if (name == "super") return "super";
  if (name == "guest") return "guest";
  return "user";
}

}  // namespace

std::string user_listing_line(const UserRecord& record, const std::optional<CalendarTime>& login) {
  const std::string name = stored_user_name(record);
  std::string line = escape_text(name);
  line += '\t';
  line += kind_of(name);
  line += clear_password(record).empty() ? "\tnone\t" : "\tset\t";
  if (record.login_time == 0) {
    line += "-\t-";
  } else {
    line += login ? iso_time(*login) : "unknown";
    line += '\t';
    line += record.login_file.empty() ? "-" : escape_text(record.login_file);
  }
  line += '\n';
  return line;
}

Status list_users(UserFile& user_file, const std::function<void(std::string_view)>& out) {
  Platform& platform = user_file.platform();
  std::optional<std::vector<UserRecord>> records;
  {
    File file = user_file.open(OpenMode::kRead);
    if (!file.is_open()) return Status::error(std::string(kErrorOpeningUserFile));
    // The same lock as a log-in takes: no workstation is half way through
    // recording a log-in while the list is read.
    const RangeLock lock(file, LockKind::kRead, kUserFileScanLockOffset, kUserFileScanLockSize);
    if (!lock.held()) {
      return Status::error(lock.busy() ? std::string(kUserFileBusy) : lock_failure_message(last_lock_failure()));
    }
    records = read_user_records(file);
  }
  if (!records) return Status::error(std::string(kErrorOpeningUserFile));
  std::string text;
  for (const UserRecord& record : *records) {
    if (record.name.empty()) continue;
    text += user_listing_line(record, record.login_time == 0 ? std::nullopt : platform.local_time(record.login_time));
  }
  out(text);
  return Status::ok();
}

}  // namespace bk
