#pragma once

#include <string_view>

namespace bk {

// Compares two words ignoring the case of ASCII letters: negative, 0 when
// they are equal, or positive, as for an ordering.
int keyword_compare(std::string_view a, std::string_view b);

// `text` ends with `tail`, ignoring the case of ASCII letters.
bool keyword_ends_with(std::string_view text, std::string_view tail);

}  // namespace bk
