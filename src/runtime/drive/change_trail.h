// The words of the trail of changes: one line in the system log for each
// change the program makes to the installation's files (Platform::
// log_change adds who made it). A line reads "WHAT: 'NAME' in PATH" or
// "WHAT: PATH"; names and paths are escaped as the listings escape them,
// paths are absolute, and no password is ever part of a line.
#pragma once

#include <string>
#include <string_view>

#include "runtime/drive/platform.h"

namespace bk {

// 'name', control bytes and backslashes escaped.
std::string trail_name(std::string_view name);

// `path` made absolute against the current directory, escaped.
std::string trail_path(Platform& platform, const std::string& path);

}  // namespace bk
