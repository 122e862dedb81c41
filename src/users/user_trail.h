// The trail's line for a change to one user, the same words wherever the
// change is made: "WHAT: 'NAME' in PATH" and what follows it.
#pragma once

#include <string_view>

#include "users/user_file.h"

namespace bk {

inline constexpr std::string_view kUserAdded = "user added";
inline constexpr std::string_view kUserDeleted = "user deleted";
inline constexpr std::string_view kUserLoggedOut = "user logged out";
// A user's own change (-chpwd, which asks the old password).
inline constexpr std::string_view kPasswordChanged = "password changed";
// An administrator's, for another user (-setpwd, USER NAMES).
inline constexpr std::string_view kPasswordSet = "password set";
// super's, by root or the user file's owner (-resetsuper).
inline constexpr std::string_view kPasswordReset = "password reset";

void tell_user_trail(UserFile& user_file, std::string_view what, std::string_view name, std::string_view after = {});

}  // namespace bk
