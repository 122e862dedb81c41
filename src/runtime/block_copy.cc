#include "runtime/block_copy.h"

namespace bk {

BlockCopy copy_block(File& source, std::int64_t offset, std::size_t length,
                     std::vector<std::uint8_t>& buffer, File& target) {
  if (buffer.size() < length) buffer.resize(length);
  const std::span<std::uint8_t> block(buffer.data(), length);
  if (!source.seek_to(offset) || source.read_fully(block) != length) return BlockCopy::kShortRead;
  if (target.write_fully(block) != length) return BlockCopy::kShortWrite;
  return BlockCopy::kCopied;
}

bool copy_file(Platform& platform, const std::string& from, const std::string& to) {
  File in = File::open(platform, from, OpenMode::kRead);
  if (!in.is_open()) return false;
  const std::int64_t length = in.length();
  if (length < 0 || !in.seek_to(0)) return false;
  File out = File::create(platform, to);
  if (!out.is_open()) return false;
  std::vector<std::uint8_t> buffer(64 * 1024);
  std::int64_t copied = 0;
  for (;;) {
    const std::size_t n = in.read_fully(buffer);
    if (n > 0 && out.write_fully(std::span(buffer.data(), n)) != n) return false;
    copied += static_cast<std::int64_t>(n);
    if (n < buffer.size()) break;
  }
  // A read error looks like the end of the file: the length tells them apart.
  return copied == length && out.sync() && out.close();
}

}  // namespace bk
