// The jobs on users by name from scripts: -useradd, -userdel, -setpwd,
// -resetsuper and -logout. Each writes as its form does (ADD, DELETE,
// LOGOUT), through the same writers.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/text/status.h"
#include "users/user_file.h"

namespace bk {

// What a name typed for a new user may be: 1 to 24 characters, none of
// them a control character. The reason it may not, or nothing.
std::optional<std::string> refused_user_name(const std::string& name);

// Adds user `name` with `password` as the ADD form's save does: into the
// first slot free (still free under its lock), else at the end. An existing
// name (exact case) and a full list are refused; nothing is written then.
Status add_user_by_name(UserFile& user_file, const std::string& name, const std::string& password);

// Deletes user `name` as the DELETE form does: never super or guest; a user
// who shows a log-in is logged out first.
Status delete_user_by_name(UserFile& user_file, const std::string& name,
                           const std::function<void(std::string_view)>& warn = {});

// Gives user `name` (any user, super and guest too) the new password
// `password` as the ADD form gives an existing user one: the record is
// read again under its lock and only the password changes. It is how a
// forgotten password is reset from the command line.
Status set_password_by_name(UserFile& user_file, const std::string& name, const std::string& password);

// The -resetsuper job's rule: only root, or the account that owns the user
// file, may give super a new password without super's own.
Status may_reset_super(UserFile& user_file);

// Gives super the new password `password` as set_password_by_name does,
// where may_reset_super allows it: the way back when super's password is
// lost. The trail names the account.
Status reset_super_password(UserFile& user_file, const std::string& password);

// The -logout job: logs out the first user named `name`; `warn` is told
// why a log-in file was kept. A failure's status carries the words to end
// the program with.
Status log_out_by_name(UserFile& user_file, const std::string& name, const std::function<void(std::string_view)>& warn);

}  // namespace bk
