#include "users/log_outs.h"

#include <algorithm>
#include <array>
#include <new>

#include "runtime/change_trail.h"
#include "runtime/file.h"
#include "runtime/local_times.h"
#include "runtime/text_format.h"
#include "ui/dialogs.h"
#include "ui/error_help.h"
#include "ui/field_binding.h"
#include "users/login.h"
#include "users/login_file_removal.h"
#include "users/user_file_format.h"
#include "users/user_file_reader.h"
#include "users/user_record_writer.h"

namespace bk {
namespace {

constexpr std::size_t kSelectionChars = 76;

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

}  // namespace

std::string logout_line(std::string_view name, std::string_view login_file, const std::optional<CalendarTime>& login,
                        int screen_columns) {
  // " - %d/%02d/%02d %d:%02d:%02d", made by hand in a buffer and copied out
  // once: the list has a line for each of thousands of users. The year in
  // two digits: 95 for 1995, 00 for 2000.
  char stamp_text[80];
  char* at = stamp_text;
  auto put = [&at](std::string_view text) { at = std::copy(text.begin(), text.end(), at); };
  if (login) {
    put(" - ");
    at = put_number(login->month, 1, at);
    *at++ = '/';
    at = put_number(login->day, 2, at);
    *at++ = '/';
    at = put_number(login->year % 100, 2, at);
    *at++ = ' ';
    at = put_number(login->hour, 1, at);
    *at++ = ':';
    at = put_number(login->minute, 2, at);
    *at++ = ':';
    at = put_number(login->second, 2, at);
  } else {
    put(" - (time unknown)");
  }
  const std::string_view stamp(stamp_text, static_cast<std::size_t>(at - stamp_text));
  std::string_view kept;
  if (!login_file.empty()) {
    const auto l1 = static_cast<long>(name.size() + stamp.size() + 3);
    const auto l2 = static_cast<long>(login_file.size());
    long cut = 0;
    if (2 * l2 + 4 > screen_columns) cut = std::clamp(l1 + l2 + 4 - screen_columns, 0L, l2);
    kept = login_file.substr(static_cast<std::size_t>(cut));
  }
  std::string line(name.size() + stamp.size() + (login_file.empty() ? 0 : 3 + kept.size()), '\0');
  char* out = std::copy(name.begin(), name.end(), line.data());
  out = std::copy(stamp.begin(), stamp.end(), out);
  if (!login_file.empty()) {
    out = std::copy_n(" - ", 3, out);
    std::copy(kept.begin(), kept.end(), out);
  }
  return line;
}

void run_log_outs(MenuContext& context, UserFile& user_file) {
  LogOutsVisit visit(context, user_file);
  run_menu(context.screen, context.menus.logout, visit, &LogOutsVisit::logouts_handler);
}

HandlerResult LogOutsVisit::logouts_handler(MenuDef& menu, MenuEvent event, bool leave) {
  if (event == MenuEvent::kStart) {
    if (!build_logout_list()) return HandlerResult::kRefuse;
    const Screen& screen = context_.screen;
    selection_.clear();
    bind_list_pick(menu, field::kLogoutUser, context_.menus.value(1), selection_, kSelectionChars, lines_,
                   {.rows = screen.rows() - 4, .columns = screen.columns()});
    return HandlerResult::kRun;
  }
  if (leave || selection_.empty()) return HandlerResult::kEnd;
  // The line picked is known by its position: its text may be longer than
  // the selection, or the same as another's.
  const FieldValue& value = context_.menus.value(1);
  std::optional<std::size_t> chosen;
  if (value.picked && *value.picked < lines_.size() && lines_[*value.picked] == selection_) {
    chosen = value.picked;
  } else if (const auto it = std::find(lines_.begin(), lines_.end(), selection_); it != lines_.end()) {
    chosen = static_cast<std::size_t>(it - lines_.begin());
  }
  if (!chosen) return HandlerResult::kEnd;
  return log_out_user(items_[*chosen]);
}

bool LogOutsVisit::build_logout_list() {
  File file = user_file_.open(OpenMode::kRead);
  if (!file.is_open()) {
    if (user_file_.last_open_refused()) context_.report(kErrorOpenUserFile);
    return false;
  }
  items_.clear();
  lines_.clear();
  // Room for every record: no list grows and moves meanwhile.
  const auto records = static_cast<std::size_t>(std::min<std::int64_t>(user_record_count(file.length()), 65536));
  try {
    items_.reserve(records);
    lines_.reserve(records);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // A free slot that shows a log-in cannot be logged out (-repair clears
  // it); only the records that show one are decoded.
  LocalTimes local_times(context_.platform);
  const ReadResult read = for_each_record(file, [&](std::uint32_t slot, std::span<const std::uint8_t, kUserRecordSize> bytes) {
    if (!bytes_show_log_in(bytes)) return;
    namespace r = user_record_layout;
    const std::string_view name = field_text(bytes, r::kNameOffset, r::kNameSize - 1);  // as writers keep it
    const std::string_view login_file = field_text(bytes, r::kLoginFileOffset, r::kLoginFileSize);
    lines_.push_back(
        logout_line(name, login_file, local_times.at(get_u32(bytes, r::kLoginTimeOffset)), context_.screen.columns()));
    // The log-in file to remove is the one the record names when it is
    // cleared, under the lock, as for every other log out.
    items_.push_back({slot, std::string(name)});
  });
  if (read.failed()) {
    // A part of the list is no list: nobody is offered.
    context_.report(kErrorReadFile);
    return false;
  }
  return true;
}

HandlerResult LogOutsVisit::log_out_user(LogoutItem& item) {
  Screen& screen = context_.screen;
  switch (log_out(user_file_, item,
                  [&](const std::function<bool()>& try_lock) { return lock_with_retry(screen, try_lock); })) {
    case LogOut::kLoggedOut:
    case LogOut::kNotLoggedIn: return HandlerResult::kEnd;  // nobody is left to log out
    case LogOut::kNotThatUser:
      // The slot was freed or given to another user meanwhile: nothing was written.
      context_.report(kErrorChangedUser);
      return HandlerResult::kEnd;
    case LogOut::kLockRefused: return HandlerResult::kStay;
    case LogOut::kLockFailed: context_.report(kErrorLocksFailed); return HandlerResult::kStay;
    case LogOut::kOpenFailed: context_.report(kErrorOpenUserFile); return HandlerResult::kStay;
    case LogOut::kReadFailed: context_.report(kErrorReadFile); return HandlerResult::kStay;
    case LogOut::kCountNotSet:  // logged out; the same line again sets the count
    case LogOut::kWriteFailed: context_.report(kErrorWriteUserFile); return HandlerResult::kStay;
    case LogOut::kDamaged:
      context_.report(kErrorWriteUserFile);
      screen.notice(damaged_record_notice(item.name));
      screen.read_key();
      return HandlerResult::kStay;
  }
  return HandlerResult::kStay;
}

LogOut log_out(UserFile& user_file, LogoutItem& item, const LockAttempts& attempts, LogOutChange change) {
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
    const ReadResult scan =
        for_each_record(file, [&](std::uint32_t slot, std::span<const std::uint8_t, kUserRecordSize> bytes) {
          if (!bytes_show_log_in(bytes)) return;
          ++logged_in;
          if (slot == item.slot) counted_this_user = true;
        });
    if (scan.failed()) {
      note_read_failure(scan.error);
      return LogOut::kReadFailed;
    }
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
                                                      if (change == LogOutChange::kFreeSlot) {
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

RecordWrite delete_user(UserFile& user_file, std::uint32_t slot, const std::string& name, bool* count_not_set) {
  LogoutItem item{.slot = slot, .name = name};
  const LogOut result = log_out(
      user_file, item, [](const std::function<bool()>& try_lock) { return try_lock(); }, LogOutChange::kFreeSlot);
  if (count_not_set != nullptr) *count_not_set = result == LogOut::kCountNotSet;
  switch (result) {
    case LogOut::kLoggedOut:
    case LogOut::kCountNotSet:  // deleted; the count heals at the next log out
    case LogOut::kNotLoggedIn: return RecordWrite::kWritten;
    case LogOut::kNotThatUser: return RecordWrite::kNotThatUser;
    case LogOut::kLockRefused: return RecordWrite::kLockRefused;
    case LogOut::kLockFailed: return RecordWrite::kLockFailed;
    case LogOut::kDamaged: return RecordWrite::kDamaged;
    case LogOut::kReadFailed: return RecordWrite::kReadFailed;
    case LogOut::kOpenFailed:
    case LogOut::kWriteFailed: return RecordWrite::kFailed;
  }
  return RecordWrite::kFailed;
}

Status log_out_by_name(UserFile& user_file, const std::string& name,
                       const std::function<void(std::string_view)>& warn) {
  std::optional<LogoutItem> item;
  {
    File file = user_file.open(OpenMode::kRead);
    if (!file.is_open()) return Status::error(std::string(kErrorOpeningUserFile));
    // Streamed, as the log-in finds its user: memory does not grow with the file.
    if (!file.seek_to(static_cast<std::int64_t>(kUserFileHeaderSize))) {
      return Status::error(std::string(kErrorOpeningUserFile));
    }
    const UserLookup lookup = find_user_record(file, name);
    if (lookup.failed()) return Status::error(read_failure_message(kUserFileWords, lookup.read_error));
    if (const std::optional<FoundUser>& found = lookup.found) {
      if (found->record.login_time == 0) return Status::error(not_logged_in_message(name));
      item = LogoutItem{found->slot, name, found->record.login_file};
    }
  }
  if (!item) return Status::error(no_user_named_message(name));
  // One try: a script is told at once that the file is busy.
  const LogOut result = log_out(user_file, *item, [](const std::function<bool()>& try_lock) { return try_lock(); });
  switch (result) {
    case LogOut::kLoggedOut:
    case LogOut::kCountNotSet:
      if (!item->login_file_kept_because.empty()) {
        warn("Log-in file '" + escape_text(item->login_file) + "' kept: " + item->login_file_kept_because + "\n");
      }
      if (result == LogOut::kCountNotSet) warn(std::string(kCountNotSetWarning));
      return Status::ok();
    case LogOut::kNotLoggedIn:
    case LogOut::kNotThatUser: return Status::error(not_logged_in_message(name));
    case LogOut::kLockRefused: return Status::error(std::string(kUserFileBusy));
    case LogOut::kLockFailed: return Status::error(lock_failure_message(last_lock_failure()));
    case LogOut::kOpenFailed: return Status::error(std::string(kErrorOpeningUserFile));
    case LogOut::kReadFailed: return Status::error(read_failure_message(kUserFileWords, last_read_failure()));
    case LogOut::kWriteFailed: return Status::error(std::string(kErrorWritingUserFile));
    case LogOut::kDamaged: return Status::error(damaged_record_message(name));
  }
  return Status::error(std::string(kErrorWritingUserFile));
}

}  // namespace bk
