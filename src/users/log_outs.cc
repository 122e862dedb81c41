#include "users/log_outs.h"

#include <algorithm>
#include <array>

#include "runtime/file.h"
#include "runtime/text_format.h"
#include "ui/dialogs.h"
#include "ui/error_help.h"
#include "ui/field_binding.h"
#include "users/login.h"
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

std::string logout_line(const std::string& name, const std::string& login_file,
                        const std::optional<CalendarTime>& login, int screen_columns) {
  // The year in two digits: 95 for 1995, 00 for 2000.
  std::string line = login ? format_text("%s - %d/%02d/%02d %d:%02d:%02d", name.c_str(), login->month, login->day,
                                         login->year % 100, login->hour, login->minute, login->second)
                           : name + " - (time unknown)";
  if (login_file.empty()) return line;
  line += " - ";
  const auto l1 = static_cast<long>(line.size());
  const auto l2 = static_cast<long>(login_file.size());
  long cut = 0;
  if (2 * l2 + 4 > screen_columns) cut = std::clamp(l1 + l2 + 4 - screen_columns, 0L, l2);
  return line + login_file.substr(static_cast<std::size_t>(cut));
}

void run_log_outs(MenuContext& context, const std::string& user_file_path) {
  LogOutsVisit visit(context, user_file_path);
  run_menu(context.screen, context.menus.logout, visit, &LogOutsVisit::logouts_handler);
}

HandlerResult LogOutsVisit::logouts_handler(MenuDef& menu, MenuEvent event, bool leave) {
  if (event == MenuEvent::kStart) {
    if (!build_logout_list()) return HandlerResult::kStay;
    const Screen& screen = context_.screen;
    selection_.clear();
    bind_list_pick(menu, field::kLogoutUser, context_.menus.value(1), selection_, kSelectionChars, lines_,
                   {.rows = screen.rows() - 4, .columns = screen.columns()}, 0x80, 0x01 | 0x04);
    return HandlerResult::kEnd;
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
  File file = File::open(context_.platform, path_, OpenMode::kRead);
  if (!file.is_open()) return false;
  const std::optional<std::vector<UserRecord>> records = read_user_records(file);
  if (!records) return false;
  items_.clear();
  lines_.clear();
  for (std::size_t i = 0; i < records->size(); ++i) {
    const UserRecord& record = (*records)[i];
    if (record.login_time == 0) continue;
    const std::string name = stored_user_name(record);
    items_.push_back({static_cast<std::uint32_t>(i), name, record.login_file});
    lines_.push_back(logout_line(name, record.login_file, context_.platform.local_time(record.login_time),
                                 context_.screen.columns()));
  }
  return true;
}

HandlerResult LogOutsVisit::log_out_user(LogoutItem& item) {
  Screen& screen = context_.screen;
  switch (log_out(context_.platform, path_, item,
                  [&](const std::function<bool()>& try_lock) { return lock_with_retry(screen, try_lock); })) {
    case LogOut::kLoggedOut:
    case LogOut::kNotLoggedIn:
    case LogOut::kNotThatUser: return HandlerResult::kEnd;  // nobody is left to log out
    case LogOut::kLockRefused: return HandlerResult::kStay;
    case LogOut::kOpenFailed: context_.report(kErrorOpenUserFile); return HandlerResult::kStay;
    case LogOut::kWriteFailed: context_.report(kErrorWriteUserFile); return HandlerResult::kStay;
    case LogOut::kDamaged:
      context_.report(kErrorWriteUserFile);
      screen.notice("The record of '" + item.name + "' may be damaged: check it before anyone logs in with it");
      screen.read_key();
      return HandlerResult::kStay;
  }
  return HandlerResult::kStay;
}

LogOut log_out(Platform& platform, const std::string& path, LogoutItem& item, const LockAttempts& attempts) {
  File file = File::open(platform, path, OpenMode::kReadWrite);
  if (!file.is_open()) return LogOut::kOpenFailed;
  if (!attempts([&] { return file.try_lock(LockKind::kWrite, kUserFileScanLockOffset, kUserFileScanLockSize); })) {
    return LogOut::kLockRefused;
  }
  {
    const HeldScanLock held(file);
    // The record first: a header lowered for a record that then failed to
    // be written would be lowered again by the next try.
    if (!item.cleared) {
      RecordWrite written = RecordWrite::kFailed;
      bool logged_in = false;
      if (!attempts([&] {
            written = update_user_record_under_lock(file, kUserFileScanLockSize, item.slot, item.name,
                                                    [&](UserRecord& record) {
                                                      logged_in = record.login_time != 0;
                                                      if (!logged_in) return;  // written back as it is
                                                      if (!record.login_file.empty()) {
                                                        item.login_file = record.login_file;
                                                      }
                                                      record.login_time = 0;
                                                      record.login_file.clear();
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
        default: return LogOut::kWriteFailed;
      }
      // Logged out at the workstation meanwhile: that log out lowered the
      // count and removed the file already.
      if (!logged_in) return LogOut::kNotLoggedIn;
      item.cleared = true;
    }
    // Only the count changes in the header, read again under the lock.
    std::array<std::uint8_t, 1> count{};
    const std::int64_t at = user_header_layout::kLoggedInCountOffset;
    if (!file.seek_to(at) || file.read_fully(count) != count.size()) return LogOut::kWriteFailed;
    if (static_cast<std::int8_t>(count[0]) > 0) {
      count[0] = static_cast<std::uint8_t>(count[0] - 1);
      if (!file.seek_to(at) || file.write_fully(count) != count.size() || !file.sync()) return LogOut::kWriteFailed;
    }
  }
  // Only once the cleared record is written, and only a regular file.
  if (!item.login_file.empty()) (void)platform.remove_regular_file(item.login_file);
  return LogOut::kLoggedOut;
}

Status log_out_by_name(Platform& platform, const std::string& path, const std::string& name) {
  std::optional<LogoutItem> item;
  {
    File file = File::open(platform, path, OpenMode::kRead);
    if (!file.is_open()) return Status::error(std::string(kErrorOpeningUserFile));
    const std::optional<std::vector<UserRecord>> records = read_user_records(file);
    if (!records) return Status::error(std::string(kErrorOpeningUserFile));
    for (std::size_t i = 0; i < records->size() && !item; ++i) {
      const UserRecord& record = (*records)[i];
      if (name.empty() || stored_user_name(record) != name) continue;
      if (record.login_time == 0) return Status::error("User '" + name + "' is not logged in");
      item = LogoutItem{static_cast<std::uint32_t>(i), name, record.login_file};
    }
  }
  if (!item) return Status::error("No user named '" + name + "'");
  // One try: a script is told at once that the file is busy.
  switch (log_out(platform, path, *item, [](const std::function<bool()>& try_lock) { return try_lock(); })) {
    case LogOut::kLoggedOut: return Status::ok();
    case LogOut::kNotLoggedIn:
    case LogOut::kNotThatUser: return Status::error("User '" + name + "' is not logged in");
    case LogOut::kLockRefused: return Status::error(std::string(kUserFileBusy));
    case LogOut::kOpenFailed: return Status::error(std::string(kErrorOpeningUserFile));
    case LogOut::kWriteFailed: return Status::error(std::string(kErrorWritingUserFile));
    case LogOut::kDamaged: return Status::error(damaged_record_message(name));
  }
  return Status::error(std::string(kErrorWritingUserFile));
}

}  // namespace bk
