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
// path found, or nothing.
std::optional<std::string> find_user_file(Platform& platform, std::string_view program_name);

}  // namespace bk
