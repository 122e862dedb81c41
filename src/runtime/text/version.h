#pragma once

#include <string>
#include <string_view>

namespace bk {

// The text that -V prints: "bkadmin" and the program's version.
std::string version_text(std::string_view program_name);

}  // namespace bk
