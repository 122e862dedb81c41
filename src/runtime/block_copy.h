// Copying byte ranges between files through one caller-owned buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/file.h"

namespace bk {

enum class BlockCopy { kCopied, kShortRead, kShortWrite };

// Reads `length` bytes at `offset` of `source` into `buffer` (grown when it
// is smaller) and appends them at the current position of `target`.
BlockCopy copy_block(File& source, std::int64_t offset, std::size_t length,
                     std::vector<std::uint8_t>& buffer, File& target);

// Copies the whole file `from` into a new file `to` and flushes it to the
// disk; false on any failure.
bool copy_file(Platform& platform, const std::string& from, const std::string& to);

}  // namespace bk
