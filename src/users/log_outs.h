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
#include "ui/menu_context.h"
#include "ui/menu_runner.h"
#include "users/log_out.h"
#include "users/user_file.h"

namespace bk {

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
