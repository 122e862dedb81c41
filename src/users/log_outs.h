// The LOG OUTS item: the LOGOUT form offers one line per user whom the user
// file shows as logged in; the one chosen is logged out, as a crashed
// workstation would have left it otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/drive/local_times.h"
#include "runtime/drive/platform.h"
#include "ui/menu_context.h"
#include "ui/menu_runner.h"
#include "ui/pick_names.h"
#include "users/log_out.h"
#include "users/user_file.h"

namespace bk {

// What a line of the LOGOUT form's list shows of one user; a new field is
// a member here and its words in logout_line.
struct LogOutLine {
  std::string_view name;
  std::string_view login_file;        // empty: none
  std::optional<CalendarTime> login;  // nothing: the clock could not convert it
};

// The line offered for a user logged in at `user.login`: "name - m/dd/yy
// h:mm:ss", then " - " and the log-in file when there is one, cut at its
// front so that a long one ends the line at `screen_columns` - 4
// characters. A time the clock cannot convert shows as "(time unknown)".
std::string logout_line(const LogOutLine& user, int screen_columns);

// The LOGOUT form's list: a line for each user logged in, made when it is
// asked for (the window draws a screenful); the names and log-in files of
// all of them in one buffer, so that a list of thousands holds little
// more than the bytes it shows, with no allocation per user.
class LogOutLines final : public PickNames {
 public:
  LogOutLines(Platform& platform, int screen_columns) : local_times_(platform), columns_(screen_columns) {}

  void clear();
  // Room for `count` users; false when there is no memory for it.
  [[nodiscard]] bool reserve(std::size_t count);
  void add(std::uint32_t slot, std::string_view name, std::string_view login_file, std::uint32_t login_time);

  std::size_t size() const override { return entries_.size(); }
  std::string_view at(std::size_t i) const override;
  std::uint32_t slot(std::size_t i) const { return entries_[i].slot; }
  std::string_view name(std::size_t i) const {
    return std::string_view(texts_).substr(entries_[i].text_at, entries_[i].name_size);
  }

 private:
  struct Entry {
    std::uint32_t slot;
    std::uint32_t login_time;
    std::uint32_t text_at;  // the name, then the log-in file, in texts_
    std::uint8_t name_size;
    std::uint8_t file_size;
  };
  std::vector<Entry> entries_;
  std::string texts_;
  mutable LocalTimes local_times_;
  mutable std::string line_;  // the line asked for last
  int columns_;
};

class LogOutsVisit {
 public:
  LogOutsVisit(MenuContext& context, UserFile& user_file)
      : context_(context), user_file_(user_file), lines_(context.platform, context.screen.columns()) {}

  HandlerResult logouts_handler(MenuDef& menu, MenuEvent event, bool leave);

  const PickNames& lines() const { return lines_; }

 private:
  [[nodiscard]] bool build_logout_list();
  // Logs the user out, asking while the lock is refused; kStay after a
  // failure has been shown or the user gave up.
  HandlerResult log_out_user(LogoutItem& item);

  MenuContext& context_;
  UserFile& user_file_;
  LogOutLines lines_;  // the pick's list
  // The user chosen last: a try again of the same line goes on from where
  // the last one stopped (a record cleared, a count not set).
  std::optional<LogoutItem> chosen_;
  std::string selection_;
};

// Runs the LOGOUT form on the user file.
void run_log_outs(MenuContext& context, UserFile& user_file);

}  // namespace bk
