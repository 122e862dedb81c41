#include "users/login.h"

#include <algorithm>
#include <vector>

#include "runtime/coding.h"
#include "runtime/file.h"
#include "runtime/paths.h"
#include "users/user_file_reader.h"

namespace bk {
namespace {

bool scan_for_user(File& file, std::string_view user, Login& login) {
  UserHeaderBytes header_bytes{};
  if (file.read_fully(header_bytes) != header_bytes.size()) return false;
  login.header = decode_user_header(header_bytes);
  std::optional<FoundUser> found = find_user_record(file, user);
  if (!found) return false;
  login.record = std::move(found->record);
  login.slot = found->slot;
  return true;
}

}  // namespace

Status login_user(UserFile& user_file, std::string_view user, const PasswordPrompt& prompt, Login& login) {
  bool found = false;
  {
    File file = user_file.open(OpenMode::kRead);
    if (!file.is_open()) return Status::error(std::string(kErrorOpeningUserFile));
    RangeLock lock(file, LockKind::kRead, kUserFileScanLockOffset, kUserFileScanLockSize);
    if (!lock.held()) {
      return Status::error(lock.busy() ? std::string(kUserFileBusy) : lock_failure_message(last_lock_failure()));
    }
    found = scan_for_user(file, user, login);
  }  // unlocked and closed before anyone is asked for a password
  if (!found || !check_password(login.record, prompt)) {
    return Status::error(std::string(kInvalidPassword));
  }
  login.help_file_path = join_path(login.header.tntdir, kHelpFileName);
  return Status::ok();
}

bool check_password(const UserRecord& record, const PasswordPrompt& prompt) {
  const std::string stored = clear_password(record);
  if (stored.empty()) return true;
  return prompt(kPasswordPrompt) == stored;
}

}  // namespace bk
