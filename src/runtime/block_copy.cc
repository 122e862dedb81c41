/*
 * Joins neighbouring source ranges into one long run and copies it first inside the kernel, then
 * through the buffer for whatever is left. add() holds back a single run and copies it when a
 * block arrives that does not continue it, so the last run reaches the target only through
 * finish(), and a failure that add() returns belongs to an earlier block. copy_file() queues
 * nothing: it reads the file in 64 KiB pieces and checks the total against the length.
 */
#include "runtime/block_copy.h"

#include <algorithm>

namespace bk {

namespace {

constexpr std::size_t kMinimumCopyBuffer = std::size_t{64} * 1024;

BlockCopy copy_run(File& source, std::int64_t offset, std::size_t length, std::vector<std::uint8_t>& buffer,
                   File& target) {
  std::size_t done = target.copy_from(source, offset, length);
  // The kernel could not copy (or stopped): the rest goes through the
  // buffer, which also tells a short read from a short write.
  if (done < length && buffer.size() < kMinimumCopyBuffer) buffer.resize(kMinimumCopyBuffer);
  while (done < length) {
    // `done` already counts what the kernel moved. With 150 KiB left and a 64 KiB buffer, the
    // pieces are 64, 64 and 22 KiB.
    const std::size_t piece = std::min(buffer.size(), length - done);
    const std::span<std::uint8_t> chunk(buffer.data(), piece);
    if (!source.seek_to(offset + static_cast<std::int64_t>(done)) || source.read_fully(chunk) != piece) {
      return BlockCopy::kShortRead;
    }
    if (target.write_fully(chunk) != piece) return BlockCopy::kShortWrite;
    done += piece;
  }
  return BlockCopy::kCopied;
}

}  // namespace

BlockCopy BlockStream::add(std::int64_t offset, std::size_t length, std::int64_t target_offset) {
  if (length == 0) return BlockCopy::kCopied;
  const auto run_end = static_cast<std::int64_t>(run_length_);
  // With 50 bytes queued from 100 to target 400, a block at 150 joins if its target is 450 or
  // negative. A run queued without a target takes only blocks without one.
  if (run_length_ > 0 && run_offset_ + run_end == offset &&
      (target_offset < 0 || (run_target_ >= 0 && run_target_ + run_end == target_offset))) {
    run_length_ += length;
    return BlockCopy::kCopied;
  }
  const BlockCopy result = finish();
  run_offset_ = offset;
  run_length_ = length;
  run_target_ = target_offset;
  return result;
}

BlockCopy BlockStream::finish() {
  if (run_length_ == 0) return BlockCopy::kCopied;
  if (run_target_ >= 0 && !target_.seek_to(run_target_)) return BlockCopy::kShortWrite;
  const BlockCopy result = copy_run(source_, run_offset_, run_length_, buffer_, target_);
  run_length_ = 0;
  return result;
}

bool copy_file(Platform& platform, const std::string& from, File& out) {
  File in = File::open(platform, from, OpenMode::kRead, Links::kRefuse);
  if (!in.is_open()) return false;
  const std::int64_t length = in.length();
  if (length < 0 || !in.seek_to(0)) return false;
  if (const std::optional<FileInfo> info = in.info()) (void)out.copy_ownership(*info);
  std::vector<std::uint8_t> buffer(kMinimumCopyBuffer);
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
