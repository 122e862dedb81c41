// The -chpwd job: checks a user's current password, asks for the new one
// twice and rewrites that user's record in place.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/drive/platform.h"
#include "runtime/text/status.h"
#include "users/login.h"

namespace bk {

struct ConsoleIo {
  PasswordPrompt read_password;
  std::function<void(std::string_view text)> write_error;  // standard error
};

// Why `answer` cannot be a password (a NUL byte, more than 24
// characters), or ok.
Status check_new_password(const std::string& answer);

// Asks for a new password twice, each answer checked as it is read (no NUL
// byte, at most 24 characters). Every failure is a refusal; two answers
// that differ are kEntriesDiffer.
Status read_new_password(const ConsoleIo& console, std::string& password);

// `params[0]` names the user; later parameters are ignored. A failure's
// status carries the words to end the program with (none when they were
// said: two new entries that differ). `found`, where given, is told the
// user file's path, and what the search's open found it to be, as soon as
// the search has found it.
Status change_password(Platform& platform, std::string_view program_name, const std::vector<std::string>& params,
                       const ConsoleIo& console,
                       const std::function<void(const std::string&, const std::optional<FileInfo>&)>& found = {});

}  // namespace bk
