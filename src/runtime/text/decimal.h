// Reading a number the way every number of the product is typed: leading
// blanks, an optional sign, then the digits up to the first other character.
#pragma once

#include <cstdint>
#include <string_view>

namespace bk {

// The value modulo 2^32, so the low 8 or 16 bits that a caller keeps are
// those of the number typed however long it is. No digits give 0.
std::uint32_t parse_decimal(std::string_view text);

}  // namespace bk
