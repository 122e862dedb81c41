#include "users/log_outs.h"

#include <algorithm>
#include <array>
#include <new>

#include "runtime/drive/change_trail.h"
#include "runtime/drive/file.h"
#include "runtime/drive/local_times.h"
#include "runtime/text/text_format.h"
#include "ui/dialogs.h"
#include "ui/error_help.h"
#include "ui/field_binding.h"
#include "users/login.h"
#include "users/login_file_removal.h"
#include "users/user_file_format.h"
#include "users/user_file_reader.h"
#include "users/user_record_writer.h"
#include "users/user_write_results.h"

namespace bk {
namespace {

constexpr std::size_t kSelectionChars = 76;

}  // namespace

std::string logout_line(const LogOutLine& user, int screen_columns) {
  const std::string_view name = user.name;
  const std::string_view login_file = user.login_file;
  const std::optional<CalendarTime>& login = user.login;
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

void LogOutLines::clear() {
  entries_.clear();
  texts_.clear();
}

bool LogOutLines::reserve(std::size_t count) {
  try {
    entries_.reserve(count);
    // Room for the longest texts costs address space only: the texts are
    // never moved while the list is made, and only what they take is touched.
    namespace r = user_record_layout;
    texts_.reserve(count * (kStoredNameLength + r::kLoginFileSize));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void LogOutLines::add(std::uint32_t slot, std::string_view name, std::string_view login_file,
                      std::uint32_t login_time) {
  entries_.push_back({slot, login_time, static_cast<std::uint32_t>(texts_.size()),
                      static_cast<std::uint8_t>(name.size()), static_cast<std::uint8_t>(login_file.size())});
  texts_.append(name);
  texts_.append(login_file);
}

std::string_view LogOutLines::at(std::size_t i) const {
  const Entry& e = entries_[i];
  const std::string_view login_file = std::string_view(texts_).substr(e.text_at + e.name_size, e.file_size);
  line_ = logout_line({.name = name(i), .login_file = login_file, .login = local_times_.at(e.login_time)}, columns_);
  return line_;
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
                   pick_window_above_menu(screen));
    return HandlerResult::kRun;
  }
  if (leave || selection_.empty()) return HandlerResult::kEnd;
  // The line picked is known by its position: its text may be longer than
  // the selection, or the same as another's.
  const FieldValue& value = context_.menus.value(1);
  std::optional<std::size_t> chosen;
  if (value.picked && *value.picked < lines_.size() && lines_.at(*value.picked) == selection_) {
    chosen = value.picked;
  } else {
    for (std::size_t i = 0; i < lines_.size() && !chosen; ++i) {
      if (lines_.at(i) == selection_) chosen = i;
    }
  }
  if (!chosen) return HandlerResult::kEnd;
  // The log-in file to remove is the one the record names when it is
  // cleared, under the lock, as for every other log out.
  if (!chosen_ || chosen_->slot != lines_.slot(*chosen) || chosen_->name != lines_.name(*chosen)) {
    chosen_ = LogoutItem{lines_.slot(*chosen), std::string(lines_.name(*chosen))};
  }
  return log_out_user(*chosen_);
}

bool LogOutsVisit::build_logout_list() {
  File file = user_file_.open(OpenMode::kRead);
  if (!file.is_open()) {
    if (user_file_.last_open_refused()) context_.report(kErrorOpenUserFile);
    return false;
  }
  lines_.clear();
  chosen_.reset();
  // Room for every record: no list grows and moves meanwhile.
  const auto records = static_cast<std::size_t>(std::min<std::int64_t>(user_record_count(file.length()), 65536));
  if (!lines_.reserve(records)) return false;
  // A free slot that shows a log-in cannot be logged out (-repair clears
  // it); only the records that show one are looked at.
  const ReadResult read =
      for_each_record(file, [&](std::uint32_t slot, std::span<const std::uint8_t, kUserRecordSize> bytes) {
        if (!bytes_show_log_in(bytes)) return;
        namespace r = user_record_layout;
        lines_.add(slot, field_text(bytes, r::kNameOffset, kStoredNameLength),  // as writers keep it
                   field_text(bytes, r::kLoginFileOffset, r::kLoginFileSize), get_u32(bytes, r::kLoginTimeOffset));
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
  const LogOut result = log_out(
      user_file_, item, [&](const std::function<bool()>& try_lock) { return lock_with_retry(screen, try_lock); });
  if (const int error = menu_error(result); error != 0) context_.report(error);
  if (result == LogOut::kDamaged || result == LogOut::kUnconfirmed) {
    screen.notice(result == LogOut::kDamaged ? damaged_record_notice(item.name) : unconfirmed_record_notice(item.name));
    screen.read_key();
  }
  if ((result == LogOut::kLoggedOut || result == LogOut::kCountNotSet) && !item.login_file_kept_because.empty()) {
    screen.notice(login_file_kept_notice(item.login_file, item.login_file_kept_because, screen.columns()));
    screen.read_key();
  }
  // Nobody left to log out, or the slot freed or given to another user
  // meanwhile; else the form stays, to try again (a count not set is set
  // by the same line again).
  const bool ended = result == LogOut::kLoggedOut || result == LogOut::kNotLoggedIn || result == LogOut::kNotThatUser;
  return ended ? HandlerResult::kEnd : HandlerResult::kStay;
}

}  // namespace bk
