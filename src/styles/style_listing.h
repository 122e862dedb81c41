#pragma once

#include <string>
#include <vector>

#include "styles/styles_file_format.h"

namespace bk {

// One line per style, in table order: category name (11 columns), type (4),
// "**" when autostyled, and the name.
std::string list_styles(const std::vector<StyleEntry>& entries);

}  // namespace bk
