// The log out on the user file: a user's log-in cleared (or the user
// deleted) under the write lock on bytes 0 to 9 999, the header's count set
// to the records that show a log-in, then the log-in file removed where
// that is safe. The LOG OUTS editor, -logout, -userdel and USER NAMES all
// go through it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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
  // The slot is not known yet: the scan under the lock, which reads every
  // record for the count anyway, finds the first record named `name` (a
  // log out by name reads the file once).
  bool by_name = false;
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
  kNoSuchUser,   // by name: no record holds that name; nothing was changed
  kLockRefused,  // another workstation kept the lock and no more tries were wanted
  kLockFailed,   // the lock service refused a lock (no other holder): nothing more was written
  kOpenFailed,
  kReadFailed,   // the drive answered a read with an error: nothing more was written
  kWriteFailed,  // the record or the count could not be written
  kDamaged,      // the record could be neither written nor put back
};

// Tries a lock until it is granted or the caller gives up: true once held.
using LockAttempts = std::function<bool(const std::function<bool()>& try_lock)>;

// Logs `item` out of the user file: under a write lock on bytes 0 to 9 999
// the record's log-in is cleared (or the slot freed), and the header's
// count of users logged in set to the records that show a log-in, which
// mends a count that a crash left wrong; then the log-in file is removed
// where remove_login_file allows it. A record found without a log-in is
// left alone, and the count as it is.
[[nodiscard]] LogOut log_out(UserFile& user_file, LogoutItem& item, const LockAttempts& attempts);

// What a deletion did beside freeing the slot.
struct Deletion {
  bool count_not_set = false;           // the count could not be written; the user is deleted all the same
  std::string login_file;               // the log-in file of a user who was logged in
  std::string login_file_kept_because;  // why it was kept; empty when removed or missing
};

// Deletes user `name` from slot `slot` (the DELETE form and -userdel): a
// user who shows a log-in is logged out first, as log_out does, then the
// slot is freed; one try of each lock. `deletion`, when given, is told
// what happened to the count and the log-in file.
[[nodiscard]] RecordWrite delete_user(UserFile& user_file, std::uint32_t slot, const std::string& name,
                                      Deletion* deletion = nullptr);

}  // namespace bk
