#include "users/user_jobs.h"

#include <cerrno>

#include <algorithm>
#include <optional>
#include <vector>

#include "runtime/drive/change_trail.h"
#include "runtime/text/text_format.h"
#include "ui/program_texts.h"
#include "users/log_out.h"
#include "users/user_file_reader.h"
#include "users/user_record_writer.h"
#include "users/user_trail.h"
#include "users/user_write_results.h"

namespace bk {
namespace {}  // namespace

std::optional<std::string> refused_user_name(const std::string& name) {
  const bool control = std::any_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
  if (name.empty() || name.size() > kMaxNewNameLength || control) {
    return std::string("A user name has 1 to 24 characters, none of them a control character");
  }
  return std::nullopt;
}

Status add_user_by_name(UserFile& user_file, const std::string& name, const std::string& password) {
  Platform& platform = user_file.platform();
  File file = user_file.open(OpenMode::kReadWrite);
  if (!file.is_open()) return Status::error(std::string(kErrorOpeningUserFile));
  // Every record, or none: a name not read is not known to be free.
  std::vector<UserRecord> records;
  if (const ReadResult read = read_user_records(file, records); read.failed()) {
    return Status::error(read.error == ENOMEM ? std::string(kErrorOpeningUserFile)
                                              : read_failure_message(kUserFileWords, read.error));
  }
  std::optional<std::uint32_t> free_slot;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string stored = stored_user_name(records[i]);
    if (stored == name) return Status::refused(user_exists_message(name));
    if (stored.empty() && !free_slot) free_slot = static_cast<std::uint32_t>(i);
  }
  if (!free_slot && records.size() >= kMaxUsers) return Status::refused(std::string(kUserListFull));
  // As the ADD form's save writes a new user: the slot if it is still free
  // under its lock, else the first free then, else the end.
  const auto slot = free_slot.value_or(static_cast<std::uint32_t>(records.size()));
  const RecordWrite written = write_new_user_record(file, slot, new_user_record(name, password, false, platform.now()));
  if (written != RecordWrite::kWritten) return job_status(written, name);
  tell_user_trail(user_file, kUserAdded, name);
  return Status::ok();
}

Status delete_user_by_name(UserFile& user_file, const std::string& name,
                           const std::function<void(std::string_view)>& warn) {
  if (name == "super" || name == "guest") return Status::refused(cannot_delete_message(name));
  std::optional<std::uint32_t> slot;
  {
    File file = user_file.open(OpenMode::kRead);
    if (!file.is_open() || !file.seek_to(static_cast<std::int64_t>(kUserFileHeaderSize))) {
      return Status::error(std::string(kErrorOpeningUserFile));
    }
    const UserLookup lookup = find_user_record(file, name);
    if (lookup.failed()) return Status::error(read_failure_message(kUserFileWords, lookup.read_error));
    if (lookup.found) slot = lookup.found->slot;
  }
  if (!slot) return Status::refused(no_user_named_message(name));
  Deletion deletion;
  const RecordWrite deleted = delete_user(user_file, *slot, name, &deletion);
  if (deleted != RecordWrite::kWritten) return job_status(deleted, name);
  if (warn && !deletion.login_file_kept_because.empty()) {
    warn(login_file_kept_warning(deletion.login_file, deletion.login_file_kept_because));
  }
  if (deletion.count_not_set && warn) warn(kCountNotSetWarning);
  tell_user_trail(user_file, kUserDeleted, name);
  return Status::ok();
}

namespace {

// `done` is the trail's words for the change, `by` what follows the path.
Status give_password(UserFile& user_file, const std::string& name, const std::string& password, std::string_view done,
                     std::string_view by) {
  Platform& platform = user_file.platform();
  File file = user_file.open(OpenMode::kReadWrite);
  if (!file.is_open() || !file.seek_to(static_cast<std::int64_t>(kUserFileHeaderSize))) {
    return Status::error(std::string(kErrorOpeningUserFile));
  }
  const UserLookup lookup = find_user_record(file, name);
  if (lookup.failed()) return Status::error(read_failure_message(kUserFileWords, lookup.read_error));
  if (!lookup.found) return Status::refused(no_user_named_message(name));
  const std::int64_t now = platform.now();
  const RecordWrite written = update_user_record(file, lookup.found->slot, name, [&](UserRecord& record) {
    set_user_password(record, name, password, false, now);
  });
  if (written == RecordWrite::kUnconfirmed) return Status::error(std::string(kPasswordUnconfirmed));
  if (Status failed = job_status(written, name); !failed.is_ok()) return failed;
  tell_user_trail(user_file, done, name, by);
  return Status::ok();
}

}  // namespace

Status set_password_by_name(UserFile& user_file, const std::string& name, const std::string& password) {
  return give_password(user_file, name, password, kPasswordSet, "");
}

Status may_reset_super(UserFile& user_file) {
  Platform& platform = user_file.platform();
  const File file = user_file.open(OpenMode::kRead);
  if (!file.is_open() || !user_file.identity()) return Status::error(std::string(kErrorOpeningUserFile));
  const std::uint32_t uid = platform.user_id();
  if (uid != 0 && uid != user_file.identity()->owner) {
    return Status::refused("Only root or the owner of " + escape_text(user_file.path()) +
                           " may reset super's password");
  }
  return Status::ok();
}

Status reset_super_password(UserFile& user_file, const std::string& password) {
  if (Status allowed = may_reset_super(user_file); !allowed.is_ok()) return allowed;
  return give_password(user_file, "super", password, kPasswordReset,
                       " by uid " + std::to_string(user_file.platform().user_id()));
}

Status log_out_by_name(UserFile& user_file, const std::string& name,
                       const std::function<void(std::string_view)>& warn) {
  // A name that no record can hold names nobody; any other is found by
  // the log out's own scan under its lock: the file is read once.
  if (!record_can_hold(name)) return Status::refused(no_user_named_message(name));
  LogoutItem item{.name = name, .by_name = true};
  // One try: a script is told at once that the file is busy.
  const LogOut result = log_out(user_file, item, kOneTry);
  if (result != LogOut::kLoggedOut && result != LogOut::kCountNotSet) return job_status(result, name);
  if (!item.login_file_kept_because.empty()) {
    warn(login_file_kept_warning(item.login_file, item.login_file_kept_because));
  }
  if (result == LogOut::kCountNotSet) warn(kCountNotSetWarning);
  return Status::ok();
}

}  // namespace bk
