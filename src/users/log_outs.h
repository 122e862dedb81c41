// The LOG OUTS item: the LOGOUT form offers one line per user whom the user
// file shows as logged in; the one chosen is logged out, as a crashed
// workstation would have left it otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/platform.h"
#include "runtime/status.h"
#include "ui/menu_context.h"
#include "ui/menu_runner.h"
#include "users/user_file.h"
#include "users/user_record_writer.h"

namespace bk {

struct LogoutItem {
  std::uint32_t slot = 0;
  std::string name;
  // The log-in file to delete once the record is cleared: as found in the
  // record when it was cleared (so that a try that cleared the record but
  // failed later still knows it), else as the caller read it.
  std::string login_file;
  // The record's log-in was cleared by an earlier try that failed later:
  // a try again goes on from the count.
  bool cleared = false;
  // Why the log-in file was kept; empty when it was removed or missing.
  std::string login_file_kept_because;
};

enum class LogOut {
  kLoggedOut,
  // The record is cleared (the log-in file handled, the trail told), but
  // the count could not be written: it is wrong until the next log out or
  // -repair; trying the same item again sets it.
  kCountNotSet,
  // The record shows no log-in any more: nothing was changed (a deletion
  // has freed the slot all the same).
  kNotLoggedIn,
  kNotThatUser,  // the slot no longer holds the user: nothing was changed
  kLockRefused,  // another workstation kept the lock and no more tries were wanted
  kLockFailed,   // the lock service refused a lock (no other holder): nothing more was written
  kOpenFailed,
  kReadFailed,   // the drive answered a read with an error: nothing more was written
  kWriteFailed,  // the record or the count could not be written
  kDamaged,      // the record could be neither written nor put back
};

// Tries a lock until it is granted or the caller gives up: true once held.
using LockAttempts = std::function<bool(const std::function<bool()>& try_lock)>;

// What a log out does to the record: clears its log-in, or frees the slot
// (the deletion of a user, logged in or not).
enum class LogOutChange { kClearLogIn, kFreeSlot };

// Logs `item` out of the user file: under a write lock on bytes 0 to 9 999
// the record's log-in is cleared (or the slot freed), and the header's
// count of users logged in set to the records that show a log-in, which
// mends a count that a crash left wrong; then the log-in file is removed
// where remove_login_file allows it. A record found without a log-in is
// left alone (freed, for a deletion), and the count as it is.
[[nodiscard]] LogOut log_out(UserFile& user_file, LogoutItem& item, const LockAttempts& attempts,
                             LogOutChange change = LogOutChange::kClearLogIn);

// Deletes user `name` from slot `slot` (the DELETE form and -userdel): a
// user who shows a log-in is logged out first, as log_out does, then the
// slot is freed; one try of each lock.
// `*count_not_set`, when given, tells a deletion whose count could not be
// written (the user is deleted all the same).
[[nodiscard]] RecordWrite delete_user(UserFile& user_file, std::uint32_t slot, const std::string& name,
                                      bool* count_not_set = nullptr);

// The -logout job: logs out the first user named `name`; `warn` is told
// why a log-in file was kept. A failure's status carries the words to end
// the program with.
Status log_out_by_name(UserFile& user_file, const std::string& name, const std::function<void(std::string_view)>& warn);

// The line offered for a user logged in at `login`: "name - m/dd/yy
// h:mm:ss", then " - " and the log-in file when there is one, cut at its
// front so that a long one ends the line at `screen_columns` - 4
// characters. A time the clock cannot convert shows as "(time unknown)".
std::string logout_line(std::string_view name, std::string_view login_file, const std::optional<CalendarTime>& login,
                        int screen_columns);

class LogOutsVisit {
 public:
  LogOutsVisit(MenuContext& context, UserFile& user_file) : context_(context), user_file_(user_file) {}

  HandlerResult logouts_handler(MenuDef& menu, MenuEvent event, bool leave);

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  [[nodiscard]] bool build_logout_list();
  // Logs the user out, asking while the lock is refused; kStay after a
  // failure has been shown or the user gave up.
  HandlerResult log_out_user(LogoutItem& item);

  MenuContext& context_;
  UserFile& user_file_;
  std::vector<LogoutItem> items_;
  std::vector<std::string> lines_;  // the pick's list, one per item
  std::string selection_;
};

// Runs the LOGOUT form on the user file.
void run_log_outs(MenuContext& context, UserFile& user_file);

}  // namespace bk
