#include "users/login.h"

#include <algorithm>
#include <vector>

#include "runtime/drive/file.h"
#include "runtime/text/coding.h"
#include "runtime/text/paths.h"
#include "users/user_file_reader.h"

namespace bk {
namespace {

// Whether the user was found; a read that failed is not "nobody".
UserLookup scan_for_user(File& file, std::string_view user, Login& login) {
  std::optional<UserFileHeader> header;
  UserLookup lookup = read_header_and_find(file, user, header);
  if (header) login.header = *header;
  if (lookup.found) {
    login.record = lookup.found->record;
    login.slot = lookup.found->slot;
  }
  return lookup;
}

}  // namespace

Status login_user(UserFile& user_file, std::string_view user, const PasswordPrompt& prompt, Login& login, File* keep,
                  AfterLogIn then) {
  UserLookup lookup;
  {
    File file = user_file.open(keep != nullptr ? OpenMode::kReadWrite : OpenMode::kRead);
    if (!file.is_open()) return Status::error(std::string(kErrorOpeningUserFile));
    {
      RangeLock lock(file, LockKind::kRead, kUserFileScanLockOffset, kUserFileScanLockSize);
      if (!lock.held()) {
        return Status::error(lock.busy() ? std::string(kUserFileBusy) : lock_failure_message(lock.error()));
      }
      lookup = scan_for_user(file, user, login);
      // Unlocked before anyone is asked for a password.
      if (keep == nullptr && then == AfterLogIn::kClose) lock.end_with_close();
    }
    // Kept for the job that goes on to change or read the file: on a
    // network drive an open is several round trips.
    if (keep != nullptr) {
      *keep = std::move(file);
    } else if (then == AfterLogIn::kGiveBack) {
      user_file.give_back(std::move(file));
    }
  }
  if (lookup.failed()) return Status::error(read_failure_message(kUserFileWords, lookup.read_error));
  if (!lookup.found || !check_password(login.record, prompt)) {
    return Status::refused(std::string(kInvalidPassword));
  }
  login.help_file_path = join_path(login.header.tntdir, kHelpFileName);
  return Status::ok();
}

// An empty stored password passes without calling prompt; otherwise the answer must match exactly,
// case included.
bool check_password(const UserRecord& record, const PasswordPrompt& prompt) {
  const std::string stored = clear_password(record);
  if (stored.empty()) return true;
  return prompt(kPasswordPrompt) == stored;
}

}  // namespace bk
