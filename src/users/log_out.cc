#include "users/log_out.h"

#include "runtime/coding.h"

#include <cerrno>

#include "runtime/change_trail.h"
#include "runtime/file.h"
#include "runtime/text_format.h"
#include "ui/program_texts.h"
#include "users/login_file_removal.h"
#include "users/user_file_format.h"
#include "users/user_file_reader.h"

namespace bk {
namespace {

// Released when the log out ends, however it ends.
class HeldScanLock {
 public:
  explicit HeldScanLock(File& file) : file_(file) {}
  ~HeldScanLock() { file_.unlock(kUserFileScanLockOffset, kUserFileScanLockSize); }
  HeldScanLock(const HeldScanLock&) = delete;
  HeldScanLock& operator=(const HeldScanLock&) = delete;

 private:
  File& file_;
};

// What the change does to the record: clears its log-in, or frees the
// slot (the deletion of a user, logged in or not).
enum class Change { kClearLogIn, kFreeSlot };

LogOut change_log_in(UserFile& user_file, LogoutItem& item, const LockAttempts& attempts, Change change) {
  Platform& platform = user_file.platform();
  File file = user_file.open(OpenMode::kReadWrite);
  if (!file.is_open()) return LogOut::kOpenFailed;
  // A lock service that fails is not asked again: nobody holds anything.
  bool locked = false;
  bool service_failed = false;
  (void)attempts([&] {
    locked = file.try_lock(LockKind::kWrite, kUserFileScanLockOffset, kUserFileScanLockSize);
    service_failed = !locked && !is_lock_conflict(errno);
    if (service_failed) note_lock_failure(errno);
    return locked || service_failed;
  });
  if (service_failed) return LogOut::kLockFailed;
  if (!locked) return LogOut::kLockRefused;
  InstallationFiles installation{user_file.path(), user_file.identity(), std::nullopt};
  const bool record_done_before = item.cleared;  // a try again only sets the count
  bool count_set = true;
  {
    const HeldScanLock held(file);
    // Everything is read before anything is written: a read that fails
    // ends the log out with nothing changed, and a count from a part of
    // the file is never written. The count is that of the records that
    // show a log-in, less this user's once the record is cleared.
    UserHeaderBytes header_bytes{};
    const ReadResult header_read = file.read_fully_at(header_bytes, 0);
    if (header_read.failed()) return LogOut::kReadFailed;
    if (header_read.count != header_bytes.size()) return LogOut::kWriteFailed;
    int logged_in = 0;
    bool counted_this_user = false;
    bool found = !item.by_name;
    bool found_logged_in = true;
    const RecordName named(item.name);
    const ReadResult scan =
        for_each_record(file, [&](std::uint32_t slot, std::span<const std::uint8_t, kUserRecordSize> bytes) {
          if (!found && named.names(bytes)) {
            found = true;
            item.slot = slot;
            found_logged_in = get_u32(bytes, user_record_layout::kLoginTimeOffset) != 0;
          }
          if (!bytes_show_log_in(bytes)) return;
          ++logged_in;
          if (found && slot == item.slot) counted_this_user = true;
        });
    if (scan.failed()) {
      note_read_failure(scan.error);
      return LogOut::kReadFailed;
    }
    if (!found) return LogOut::kNoSuchUser;
    if (!found_logged_in && change == Change::kClearLogIn) return LogOut::kNotLoggedIn;
    // The record first: a count set before a record that then failed to be
    // written would be wrong until the next log out.
    if (!item.cleared) {
      RecordWrite written = RecordWrite::kFailed;
      bool showed_log_in = false;
      const std::int64_t now = platform.now();
      if (!attempts([&] {
            written = update_user_record_under_lock(file, kUserFileScanLockSize, item.slot, item.name,
                                                    [&](UserRecord& record) {
                                                      showed_log_in = record.login_time != 0;
                                                      if (showed_log_in && !record.login_file.empty()) {
                                                        item.login_file = record.login_file;
                                                      }
                                                      if (change == Change::kFreeSlot) {
                                                        record = new_user_record("", "", false, now);
                                                      } else if (showed_log_in) {
                                                        record.login_time = 0;
                                                        record.login_file.clear();
                                                      }  // else written back as it is
                                                    });
            return written != RecordWrite::kLockRefused;
          })) {
        return LogOut::kLockRefused;
      }
      switch (written) {
        case RecordWrite::kWritten: break;
        // The slot was freed or given to somebody else meanwhile.
        case RecordWrite::kNotThatUser: return LogOut::kNotThatUser;
        case RecordWrite::kDamaged: return LogOut::kDamaged;
        case RecordWrite::kLockFailed: return LogOut::kLockFailed;
        case RecordWrite::kReadFailed: return LogOut::kReadFailed;
        default: return LogOut::kWriteFailed;
      }
      // Logged out at the workstation meanwhile: that log out set the count
      // and removed the file already.
      if (!showed_log_in) return LogOut::kNotLoggedIn;
      item.cleared = true;
      if (counted_this_user) --logged_in;
    }
    // The log out stands once the record is cleared.
    count_set = write_logged_in_count(file, header_bytes, logged_in) == CountWrite::kWritten;
    installation.spec_directory = directory_info(platform, decode_user_header(header_bytes).tntdir);
  }
  if (record_done_before) return count_set ? LogOut::kLoggedOut : LogOut::kCountNotSet;
  // Only once the cleared record is written.
  std::string line = "user logged out: " + trail_name(item.name) + " in " + trail_path(platform, user_file.path());
  if (!item.login_file.empty()) {
    const LoginFileRemoval removal = remove_login_file(platform, installation, item.login_file);
    item.login_file_kept_because = removal.kept_because;
    line += ", log-in file " + trail_name(item.login_file);
    line += removal.removed ? " removed" : removal.kept_because.empty() ? " missing" : " kept: " + removal.kept_because;
  }
  platform.log_change(ChangeTrail::kUsers, line);
  return count_set ? LogOut::kLoggedOut : LogOut::kCountNotSet;
}

}  // namespace

LogOut log_out(UserFile& user_file, LogoutItem& item, const LockAttempts& attempts) {
  return change_log_in(user_file, item, attempts, Change::kClearLogIn);
}

RecordWrite delete_user(UserFile& user_file, std::uint32_t slot, const std::string& name, Deletion* deletion) {
  LogoutItem item{.slot = slot, .name = name};
  const LogOut result = change_log_in(
      user_file, item, [](const std::function<bool()>& try_lock) { return try_lock(); }, Change::kFreeSlot);
  if (deletion != nullptr) {
    *deletion = {.count_not_set = result == LogOut::kCountNotSet,
                 .login_file = item.login_file,
                 .login_file_kept_because = item.login_file_kept_because};
  }
  switch (result) {
    case LogOut::kLoggedOut:
    case LogOut::kCountNotSet:  // deleted; the count heals at the next log out
    case LogOut::kNotLoggedIn: return RecordWrite::kWritten;
    case LogOut::kNotThatUser:
    case LogOut::kNoSuchUser: return RecordWrite::kNotThatUser;
    case LogOut::kLockRefused: return RecordWrite::kLockRefused;
    case LogOut::kLockFailed: return RecordWrite::kLockFailed;
    case LogOut::kDamaged: return RecordWrite::kDamaged;
    case LogOut::kReadFailed: return RecordWrite::kReadFailed;
    case LogOut::kOpenFailed:
    case LogOut::kWriteFailed: return RecordWrite::kFailed;
  }
  return RecordWrite::kFailed;
}

}  // namespace bk
