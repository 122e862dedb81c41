// The trail's line for a change to one user, the same words wherever the
// change is made: "WHAT: 'NAME' in PATH" and what follows it.
#pragma once

#include <string_view>

#include "users/user_file.h"

namespace bk {

inline constexpr std::string_view kUserAdded = "user added";
inline constexpr std::string_view kUserDeleted = "user deleted";
inline constexpr std::string_view kUserLoggedOut = "user logged out";
inline constexpr std::string_view kPasswordChanged = "password changed";
inline constexpr std::string_view kPasswordSet = "password set";
inline constexpr std::string_view kPasswordReset = "password reset";

void tell_user_trail(UserFile& user_file, std::string_view what, std::string_view name, std::string_view after = {});

}  // namespace bk
