#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/platform.h"
#include "ui/program_texts.h"

namespace bk {

// Looks for the user file beside the program (`program_name`'s directory),
// then in the current directory, then in each element of PATH from left to
// right. A candidate counts only when it may be both read and written. The
// path found, or nothing; then `*passed_over`, when given, names the first
// user file that is there but that this account cannot read and write.
std::optional<std::string> find_user_file(Platform& platform, std::string_view program_name,
                                          std::string* passed_over = nullptr);

// The line that tells of such a file, before "Unable to find user file".
inline std::string passed_over_message(std::string_view path) {
  return std::string(path) + " is there but this account cannot read and write it";
}

}  // namespace bk
