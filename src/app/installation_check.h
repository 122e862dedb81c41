// The -verify job: the user file, the styles file and every library of the
// spec directory looked at for damage, and the spec directory for the
// temporary files of a save that did not finish. Nothing is changed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/platform.h"

namespace bk {

// Writes one line per fault to `out`, "FILE: fault", and returns how many
// there were.
std::size_t check_installation(Platform& platform, const std::string& user_file_path,
                               const std::function<void(std::string_view)>& out);

}  // namespace bk
