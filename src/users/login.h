// Reading the user file's header and proving that the person at the keyboard
// knows a user's password.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/platform.h"
#include "runtime/status.h"
#include "users/user_file.h"
#include "users/user_file_format.h"

namespace bk {

inline constexpr std::string_view kErrorOpeningUserFile = "Error opening user file";
inline constexpr std::string_view kUserFileBusy = "User file busy";
inline constexpr std::string_view kInvalidPassword = "Invalid password\n";
inline constexpr std::string_view kErrorWritingUserFile = "Error writing user file\n";

// The words for a record of user `name` that could be neither written nor
// put back as it was.
inline std::string damaged_record_message(std::string_view name) {
  return "Error writing user file: the record of '" + std::string(name) + "' may be damaged\n";
}
inline constexpr std::string_view kPasswordPrompt = "Please enter the password for 'super':";
inline constexpr std::string_view kHelpFileName = "tarnweln.hlp";

// Shows a prompt and returns what the user typed.
using PasswordPrompt = std::function<std::string(std::string_view prompt)>;

struct Login {
  UserFileHeader header;
  UserRecord record;      // the logged-in user's record as read
  std::uint32_t slot = 0;  // where it was found; rewrites go there
  std::string help_file_path;
};

// Reads the header and the first record named `user` (exactly, case counts)
// under a read lock on the file's first 10 000 bytes, releases the file, then
// checks the password. On failure the status carries the words to end the
// program with.
Status login_user(UserFile& user_file, std::string_view user, const PasswordPrompt& prompt, Login& login);

// True when `record` has no password, or the one typed at `prompt` is right.
bool check_password(const UserRecord& record, const PasswordPrompt& prompt);

}  // namespace bk
