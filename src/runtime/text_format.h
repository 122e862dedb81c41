// printf-style formatting into a std::string of whatever length it needs.
#pragma once

#include <string>

namespace bk {

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace bk
