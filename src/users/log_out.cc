#include "users/log_out.h"

#include <algorithm>
#include <cerrno>

#include "runtime/drive/change_trail.h"
#include "runtime/drive/file.h"
#include "runtime/text/coding.h"
#include "runtime/text/text_format.h"
#include "users/user_file_format.h"
#include "users/user_file_reader.h"
#include "users/user_trail.h"

namespace bk {

std::optional<UserFilePass> UserFilePass::begin(UserFile& user_file, const LockAttempts& attempts, LogOut& failure,
                                                File opened) {
  File file = opened.is_open() ? std::move(opened) : user_file.open(OpenMode::kReadWrite);
  if (!file.is_open()) {
    failure = LogOut::kOpenFailed;
    return std::nullopt;
  }
  // A lock service that fails is not asked again: nobody holds anything.
  bool locked = false;
  int lock_error = 0;
  (void)attempts([&] {
    locked = file.try_lock(LockKind::kWrite, kUserFileScanLockOffset, kUserFileScanLockSize);
    lock_error = locked ? 0 : file.error();
    return locked || !is_lock_conflict(lock_error);
  });
  if (!locked) {
    failure = is_lock_conflict(lock_error) ? LogOut(LogOut::kLockRefused) : LogOut(LogOut::kLockFailed, lock_error);
    return std::nullopt;
  }
  return UserFilePass(user_file, std::move(file));
}

UserFilePass::UserFilePass(UserFile& user_file, File file)
    : user_file_(&user_file),
      file_(std::move(file)),
      installation_{user_file.path(), user_file.identity(), std::nullopt} {}

void UserFilePass::end() {
  if (file_.is_open()) (void)file_.close();
}

void UserFilePass::tell(LogoutItem& item) {
  if (!item.to_tell) return;
  item.to_tell = false;
  Platform& platform = user_file_->platform();
  if (!installation_.spec_directory) {
    installation_.spec_directory = directory_info(platform, decode_user_header(header_bytes_).tntdir);
  }
  std::string after;
  if (!item.login_file.empty()) {
    const LoginFileRemoval removal = remove_login_file(platform, installation_, item.login_file);
    item.login_file_kept_because = removal.kept_because;
    after = ", log-in file " + trail_name(item.login_file);
    after += removal.removed                ? " removed"
             : removal.kept_because.empty() ? " missing"
                                            : " kept: " + removal.kept_because;
  }
  tell_user_trail(*user_file_, kUserLoggedOut, item.name, after);
}

// The close ends every lock of the pass: one call to the drive where an
// unlock and a close would be two.
UserFilePass::~UserFilePass() { end(); }

LogOut UserFilePass::scan(const RecordVisitor& each) {
  // Everything is read before anything is written: a read that fails
  // ends the pass with nothing changed, and a count from a part of the
  // file is never written.
  const ReadResult header_read = file_.read_fully_at(header_bytes_, 0);
  if (header_read.failed()) return {LogOut::kReadFailed, header_read.error};
  if (header_read.count != header_bytes_.size()) return LogOut::kWriteFailed;
  logged_in_ = 0;
  const ReadResult read =
      for_each_record(file_, [&](std::uint32_t slot, std::span<const std::uint8_t, kUserRecordSize> bytes) {
        const bool shows = bytes_show_log_in(bytes);
        if (shows) ++logged_in_;
        if (each) each(slot, bytes, shows);
      });
  if (read.failed()) return {LogOut::kReadFailed, read.error};
  return LogOut::kLoggedOut;
}

LogOut UserFilePass::change(LogoutItem& item, Change change, bool counted, const LockAttempts& attempts,
                            LockEnd record_lock) {
  Platform& platform = user_file_->platform();
  const bool record_done_before = item.cleared;  // a try again only sets the count
  // The record first: a count set before a record that then failed to be
  // written would be wrong until the next log out.
  if (!item.cleared) {
    RecordWrite written = RecordWrite::kFailed;
    bool showed_log_in = false;
    const std::int64_t now = platform.now();
    if (!attempts([&] {
          written = update_user_record_under_lock(
              file_, kUserFileScanLockSize, item.slot, item.name,
              [&](UserRecord& record) {
                showed_log_in = record.login_time != 0;
                if (showed_log_in && !record.login_file.empty()) {
                  item.login_file = record.login_file;
                }
                if (change == Change::kFreeSlot) {
                  record = free_slot_record(now);
                } else if (showed_log_in) {
                  record.login_time = 0;
                  record.login_file.clear();
                }  // else written back as it is
              },
              nullptr, record_lock);
          return written != RecordWrite::kLockRefused;
        })) {
      return LogOut::kLockRefused;
    }
    switch (written) {
      case RecordWrite::kWritten: break;
      // The slot was freed or given to somebody else meanwhile.
      case RecordWrite::kNotThatUser: return LogOut::kNotThatUser;
      case RecordWrite::kDamaged: return LogOut::kDamaged;
      case RecordWrite::kUnconfirmed: return LogOut::kUnconfirmed;
      case RecordWrite::kLockFailed: return {LogOut::kLockFailed, written};
      case RecordWrite::kReadFailed: return {LogOut::kReadFailed, written};
      default: return LogOut::kWriteFailed;
    }
    // Logged out at the workstation meanwhile: that log out set the count
    // and removed the file already.
    if (!showed_log_in) return LogOut::kNotLoggedIn;
    item.cleared = true;
    if (counted) --logged_in_;
  }
  // The log out stands once the record is cleared.
  const bool count_set = write_logged_in_count(file_, header_bytes_, logged_in_) == CountWrite::kWritten;
  if (count_set)
    header_bytes_[user_header_layout::kLoggedInCountOffset] =
        static_cast<std::uint8_t>(std::clamp(logged_in_, 0, kMostCountedLogIns));
  // The log-in file and the trail once the lock has ended (tell): the
  // record is cleared, so an abandoned log out removes nothing.
  if (!record_done_before) item.to_tell = true;
  return count_set ? LogOut::kLoggedOut : LogOut::kCountNotSet;
}

namespace {

// One user's log out or deletion: the first record named `item.name`
// when found by name, else the slot `item.slot`.
LogOut change_one(UserFile& user_file, LogoutItem& item, const LockAttempts& attempts, Change change) {
  LogOut failure = LogOut::kOpenFailed;
  std::optional<UserFilePass> pass = UserFilePass::begin(user_file, attempts, failure);
  if (!pass) return failure;
  bool found = !item.by_name;
  bool found_logged_in = true;
  bool counted = false;
  const RecordName named(item.name);
  const LogOut scanned =
      pass->scan([&](std::uint32_t slot, std::span<const std::uint8_t, kUserRecordSize> bytes, bool shows) {
        if (!found && named.names(bytes)) {
          found = true;
          item.slot = slot;
          found_logged_in = get_u32(bytes, user_record_layout::kLoginTimeOffset) != 0;
        }
        if (shows && found && slot == item.slot) counted = true;
      });
  if (scanned != LogOut::kLoggedOut) return scanned;
  if (!found) return LogOut::kNoSuchUser;
  if (!found_logged_in && change == Change::kClearLogIn) return LogOut::kNotLoggedIn;
  const LogOut result = pass->change(item, change, counted, attempts, LockEnd::kWithClose);
  // The locks cover the user file alone: the log-in file after them.
  pass->end();
  pass->tell(item);
  return result;
}

}  // namespace

LogOut log_out(UserFile& user_file, LogoutItem& item, const LockAttempts& attempts) {
  return change_one(user_file, item, attempts, Change::kClearLogIn);
}

RecordWrite deletion_result(LogOut result) {
  switch (result) {
    case LogOut::kLoggedOut:
    case LogOut::kCountNotSet:  // deleted; the count heals at the next log out
    case LogOut::kNotLoggedIn: return RecordWrite::kWritten;
    case LogOut::kNotThatUser:
    case LogOut::kNoSuchUser: return RecordWrite::kNotThatUser;
    case LogOut::kLockRefused: return RecordWrite::kLockRefused;
    case LogOut::kLockFailed: return {RecordWrite::kLockFailed, result.error()};
    case LogOut::kDamaged: return RecordWrite::kDamaged;
    case LogOut::kUnconfirmed: return RecordWrite::kUnconfirmed;
    case LogOut::kReadFailed: return {RecordWrite::kReadFailed, result.error()};
    case LogOut::kOpenFailed:
    case LogOut::kWriteFailed: return RecordWrite::kFailed;
  }
  return RecordWrite::kFailed;
}

RecordWrite delete_user(UserFile& user_file, std::uint32_t slot, const std::string& name, Deletion* deletion) {
  LogoutItem item{.slot = slot, .name = name};
  const LogOut result = change_one(user_file, item, kOneTry, Change::kFreeSlot);
  if (deletion != nullptr) {
    *deletion = {.count_not_set = result == LogOut::kCountNotSet,
                 .login_file = item.login_file,
                 .login_file_kept_because = item.login_file_kept_because};
  }
  return deletion_result(result);
}

}  // namespace bk
