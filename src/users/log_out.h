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

#include <optional>
#include <span>

#include "runtime/drive/file.h"
#include "runtime/text/outcome.h"
#include "users/login_file_removal.h"
#include "users/user_file.h"
#include "users/user_file_format.h"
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
  // Cleared now: the log-in file and the trail wait for the lock's end.
  bool to_tell = false;
  // Why the log-in file was kept; empty when it was removed or missing.
  std::string login_file_kept_because;
  // The slot is not known yet: the scan under the lock, which reads every
  // record for the count anyway, finds the first record named `name` (a
  // log out by name reads the file once).
  bool by_name = false;
};

struct LogOutKinds {
  enum Kind {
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
    kUnconfirmed,  // the drive did not confirm what the record holds (RecordWrite::kUnconfirmed)
  };
};
class LogOut : public LogOutKinds, public Outcome<LogOutKinds::Kind> {
 public:
  using Outcome::Outcome;
  // A record write's outcome, with its error.
  LogOut(Kind kind, const RecordWrite& write) : Outcome(kind, write.error()) {}
};

// Tries a lock until it is granted or the caller gives up: true once held.
using LockAttempts = std::function<bool(const std::function<bool()>& try_lock)>;
// One try: a script is told at once that the file is busy.
inline const LockAttempts kOneTry = [](const std::function<bool()>& try_lock) { return try_lock(); };

// What a log out does to the record: clears its log-in, or frees the slot
// (the deletion of a user, logged in or not).
enum class Change { kClearLogIn, kFreeSlot };

// The user file under the write lock on bytes 0 to 9 999, held from begin
// to the end of the pass, with the header and the count of records that
// show a log-in as read under it: one log out, one deletion, or a batch,
// which then reads the file once.
class UserFilePass {
 public:
  // Opens the user file for writing (or takes `opened`, the run's file
  // open for writing already) and takes the lock, as `attempts` tries it;
  // nothing, with `failure` set, when it cannot.
  static std::optional<UserFilePass> begin(UserFile& user_file, const LockAttempts& attempts, LogOut& failure,
                                           File opened = File());
  ~UserFilePass();
  UserFilePass(UserFilePass&&) noexcept = default;
  UserFilePass& operator=(UserFilePass&&) = delete;

  // Reads the header and every record, each given to `each` with whether
  // it shows a log-in; kLoggedOut when all was read, else why not (nothing
  // may be written then).
  using RecordVisitor =
      std::function<void(std::uint32_t slot, std::span<const std::uint8_t, kUserRecordSize> bytes, bool shows)>;
  [[nodiscard]] LogOut scan(const RecordVisitor& each);

  // After scan: clears `item`'s log-in or frees its slot, the record read
  // again under its lock; then sets the count (less this user's, when
  // `counted`: the scan counted the record). A record found without a
  // log-in is left alone (freed, for kFreeSlot), and the count as it is.
  // With LockEnd::kWithClose the record's lock lasts until the pass ends,
  // for a caller that ends it next.
  [[nodiscard]] LogOut change(LogoutItem& item, Change change, bool counted, const LockAttempts& attempts,
                              LockEnd record_lock = LockEnd::kOnReturn);

  // Ends the lock (and the file): what remains is no work on the user file.
  void end();
  // After end, for an item that change cleared: removes its log-in file
  // where remove_login_file allows it and tells the trail.
  void tell(LogoutItem& item);

  // The open user file, for the writes of a batch under the same lock.
  File& file() { return file_; }

 private:
  UserFilePass(UserFile& user_file, File file);

  UserFile* user_file_;
  File file_;
  UserHeaderBytes header_bytes_{};
  int logged_in_ = 0;
  InstallationFiles installation_;
};

// Logs `item` out of the user file: under a write lock on bytes 0 to 9 999
// the record's log-in is cleared (or the slot freed), and the header's
// count of users logged in set to the records that show a log-in, which
// mends a count that a crash left wrong; then the log-in file is removed
// where remove_login_file allows it. A record found without a log-in is
// left alone, and the count as it is.
[[nodiscard]] LogOut log_out(UserFile& user_file, LogoutItem& item, const LockAttempts& attempts);

// A deletion's outcome in the record writer's words.
RecordWrite deletion_result(LogOut result);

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
