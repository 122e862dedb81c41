// The user list of -ulist: one line per user of the user file, in slot
// order, free slots left out, as tab-separated columns that a script can
// cut:
//
//   name  kind  password  log-in time  log-in file
//
// kind is "super", "guest" or "user"; password "set" or "none"; the log-in
// time is local time as 2026-12-22T08:30:00, and both log-in columns are
// "-" for a user who is not logged in. Bytes that would break a column
// (a backslash, a tab, a line end or another control byte) are written as
// \\, \t, \n, \r or \xHH.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/platform.h"
#include "runtime/status.h"
#include "users/user_file.h"
#include "users/user_file_format.h"

namespace bk {

// The line of one user, with its line end.
std::string user_listing_line(const UserRecord& record, const std::optional<CalendarTime>& login);

// Reads the user file at `path` under the log-in scan's read lock and
// writes the listing to `out`. A failure's status carries the words to end
// the program with; nothing is written then.
Status list_users(UserFile& user_file, const std::function<void(std::string_view)>& out);

}  // namespace bk
