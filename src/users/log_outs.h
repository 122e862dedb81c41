// The LOG OUTS item: the LOGOUT form offers one line per user whom the user
// file shows as logged in; the one chosen is logged out, as a crashed
// workstation would have left it otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/platform.h"
#include "ui/menu_context.h"
#include "ui/menu_runner.h"

namespace bk {

struct LogoutItem {
  std::uint32_t slot = 0;
  std::string name;
  // The log-in file to delete once the record is cleared: as read, or as
  // found in the record when it was cleared, so that a try that cleared
  // the record but failed later still knows it.
  std::string login_file;
};

// The line offered for a user logged in at `login`: "name - m/dd/yy
// h:mm:ss", then " - " and the log-in file when there is one, cut at its
// front so that a long one ends the line at `screen_columns` - 4
// characters. A time the clock cannot convert shows as "(time unknown)".
std::string logout_line(const std::string& name, const std::string& login_file,
                        const std::optional<CalendarTime>& login, int screen_columns);

class LogOutsVisit {
 public:
  LogOutsVisit(MenuContext& context, std::string user_file_path)
      : context_(context), path_(std::move(user_file_path)) {}

  HandlerResult logouts_handler(MenuDef& menu, MenuEvent event, bool leave);

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  [[nodiscard]] bool build_logout_list();
  // Clears the user's log-in in the record and lowers the header's count,
  // under a write lock on bytes 0 to 9 999; then removes the log-in file.
  // kStay after a failure has been shown or the user gave up.
  HandlerResult log_out_user(LogoutItem& item);

  MenuContext& context_;
  std::string path_;
  std::vector<LogoutItem> items_;
  std::vector<std::string> lines_;  // the pick's list, one per item
  std::string selection_;
};

// Runs the LOGOUT form on the user file at `user_file_path`.
void run_log_outs(MenuContext& context, const std::string& user_file_path);

}  // namespace bk
