// Reading the user file's header and proving that the person at the keyboard
// knows a user's password.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/drive/installation_names.h"
#include "runtime/drive/platform.h"
#include "runtime/text/status.h"
#include "ui/program_texts.h"
#include "users/user_file.h"
#include "users/user_file_format.h"

namespace bk {

// Shows a prompt and returns what the user typed.
using PasswordPrompt = std::function<std::string(std::string_view prompt)>;

struct Login {
  UserFileHeader header;
  UserRecord record;       // the logged-in user's record as read
  std::uint32_t slot = 0;  // where it was found; rewrites go there
  std::string help_file_path;
};

// Reads the header and the first record named `user` (exactly, case counts)
// under a read lock on the file's first 10 000 bytes, releases the lock,
// then checks the password. On failure the status carries the words to end
// the program with. With `keep`, the file is opened for writing too and
// kept open there, unlocked, for a job that goes on to change it.
// Otherwise `then` says what becomes of it: given back to `user_file` for
// the job's next open, or closed, which ends the lock in the same call
// (on a network drive every call is a round trip: a job that opens the
// file again saves an open by the first, one that does not a call by the
// second).
enum class AfterLogIn { kGiveBack, kClose };
Status login_user(UserFile& user_file, std::string_view user, const PasswordPrompt& prompt, Login& login,
                  File* keep = nullptr, AfterLogIn then = AfterLogIn::kGiveBack);

// True when `record` has no password, or the one typed at `prompt` is right.
bool check_password(const UserRecord& record, const PasswordPrompt& prompt);

}  // namespace bk
