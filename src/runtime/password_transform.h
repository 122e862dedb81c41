#pragma once

#include <cstdint>
#include <span>

namespace bk {

// Hides or reveals a stored password in place: a keyed byte stream XORed over
// the field, so the same call with the same key undoes it. The front end that
// shares the user file uses the same stream. It keeps a password from a
// casual look at the file and nothing more; the file's permissions protect it.
void transform_password(std::span<std::uint8_t> field, std::uint32_t key);

}  // namespace bk
