#include "runtime/drive/block_copy.h"

#include <algorithm>

namespace bk {

namespace {

constexpr std::size_t kMinimumCopyBuffer = std::size_t{64} * 1024;
// Runs shorter than this are batched; a batch reads at most this much.
constexpr std::size_t kBatchedRun = std::size_t{64} * 1024;
constexpr std::size_t kBatchBytes = std::size_t{1024} * 1024;

BlockCopy copy_run(File& source, std::int64_t offset, std::size_t length, std::vector<std::uint8_t>& buffer,
                   std::size_t least_buffer, bool in_kernel, File& target, int& read_error) {
  std::size_t done = in_kernel ? target.copy_from(source, offset, length) : 0;
  // The kernel could not copy (or stopped): the rest goes through the
  // buffer, which also tells a short read from a short write.
  if (done < length && buffer.size() < least_buffer) buffer.resize(least_buffer);
  while (done < length) {
    const std::size_t piece = std::min(buffer.size(), length - done);
    const std::span<std::uint8_t> chunk(buffer.data(), piece);
    if (!source.seek_to(offset + static_cast<std::int64_t>(done))) {
      read_error = errno;
      return BlockCopy::kReadFailed;
    }
    const ReadResult read = source.read_fully(chunk);
    if (read.failed()) {
      read_error = read.error;
      return BlockCopy::kReadFailed;
    }
    if (read.count != piece) return BlockCopy::kShortRead;
    if (target.write_fully(chunk) != piece) return BlockCopy::kShortWrite;
    done += piece;
  }
  return BlockCopy::kCopied;
}

}  // namespace

BlockStream::BlockStream(File& source, File& target, std::vector<std::uint8_t>& buffer)
    : source_(source), target_(target), buffer_(buffer) {
  const bool drive = source.on_anonymous_device() || target.on_anonymous_device();
  least_buffer_ = drive ? kDrivePieceBytes : kMinimumCopyBuffer;
  in_kernel_ = !drive;
}

BlockCopy BlockStream::add(std::int64_t offset, std::size_t length, std::int64_t target_offset) {
  if (length == 0) return BlockCopy::kCopied;
  const auto run_end = static_cast<std::int64_t>(run_length_);
  if (run_length_ > 0 && run_offset_ + run_end == offset &&
      (target_offset < 0 || (run_target_ >= 0 && run_target_ + run_end == target_offset))) {
    run_length_ += length;
    return BlockCopy::kCopied;
  }
  const BlockCopy result = run_length_ == 0 ? BlockCopy::kCopied : copy({run_offset_, run_length_, run_target_});
  run_offset_ = offset;
  run_length_ = length;
  run_target_ = target_offset;
  return result;
}

BlockCopy BlockStream::copy(const Piece& run) {
  if (run.target >= 0 && run.length < kBatchedRun) {
    const bool follows =
        batch_.empty() || batch_.back().target + static_cast<std::int64_t>(batch_.back().length) == run.target;
    if (!follows || batch_length_ + run.length > kBatchBytes) {
      if (const BlockCopy flushed = flush_batch(); flushed != BlockCopy::kCopied) return flushed;
    }
    batch_.push_back(run);
    batch_length_ += run.length;
    return BlockCopy::kCopied;
  }
  if (const BlockCopy flushed = flush_batch(); flushed != BlockCopy::kCopied) return flushed;
  if (run.target >= 0 && !target_.seek_to(run.target)) return BlockCopy::kShortWrite;
  return copy_run(source_, run.source, run.length, buffer_, least_buffer_, in_kernel_, target_, read_error_);
}

bool BlockStream::read_batch_together(std::span<std::uint8_t> gathered) {
  // Runs that lie close together in the source (a directory in another
  // order than its data: the runs of a batch are neighbours, only
  // shuffled) are read with one read of the stretch that holds them all,
  // straight into their places; what lies between them into scratch.
  if (batch_.size() < 2) return false;
  struct Placed {
    std::int64_t source;
    std::size_t length, at;
  };
  std::vector<Placed> placed;
  placed.reserve(batch_.size());
  std::size_t at = 0;
  for (const Piece& piece : batch_) {
    placed.push_back({piece.source, piece.length, at});
    at += piece.length;
  }
  // A directory in reverse order of its data is the common case: no sort.
  const auto by_source = [](const Placed& a, const Placed& b) { return a.source < b.source; };
  if (std::is_sorted(placed.rbegin(), placed.rend(), by_source)) {
    std::reverse(placed.begin(), placed.end());
  } else {
    std::sort(placed.begin(), placed.end(), by_source);
  }
  const std::int64_t low = placed.front().source;
  std::int64_t end = low;
  std::size_t widest_gap = 0;
  for (const Placed& piece : placed) {
    if (piece.source < end) return false;  // runs that overlap: each is read alone
    widest_gap = std::max(widest_gap, static_cast<std::size_t>(piece.source - end));
    end = piece.source + static_cast<std::int64_t>(piece.length);
  }
  if (static_cast<std::size_t>(end - low) > 2 * gathered.size()) return false;
  if (source_gap_.size() < widest_gap) source_gap_.resize(widest_gap);
  std::vector<std::span<std::uint8_t>> buffers;
  buffers.reserve(2 * placed.size());
  end = low;
  for (const Placed& piece : placed) {
    if (piece.source > end) buffers.emplace_back(source_gap_.data(), static_cast<std::size_t>(piece.source - end));
    buffers.push_back(gathered.subspan(piece.at, piece.length));
    end = piece.source + static_cast<std::int64_t>(piece.length);
  }
  // Any failure here is tried again run by run, which tells a damaged
  // file from a failed read.
  return source_.read_scattered_fully_at(std::move(buffers), low).whole(static_cast<std::size_t>(end - low));
}

BlockCopy BlockStream::flush_batch() {
  if (batch_.empty()) return BlockCopy::kCopied;
  // Read into before it is written out: never cleared. A batch holds at
  // most kBatchBytes.
  if (!gathered_) gathered_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBatchBytes);
  const std::span<std::uint8_t> gathered(gathered_.get(), batch_length_);
  BlockCopy result = BlockCopy::kCopied;
  if (!read_batch_together(gathered)) {
    std::size_t at = 0;
    for (const Piece& piece : batch_) {
      const ReadResult read = source_.read_fully_at(gathered.subspan(at, piece.length), piece.source);
      if (!read.whole(piece.length)) {
        result = read.failed() ? BlockCopy::kReadFailed : BlockCopy::kShortRead;
        read_error_ = read.error;
        break;
      }
      at += piece.length;
    }
  }
  if (result == BlockCopy::kCopied && target_.write_fully_at(gathered, batch_.front().target) != gathered.size()) {
    result = BlockCopy::kShortWrite;
  }
  batch_.clear();
  batch_length_ = 0;
  return result;
}

BlockCopy BlockStream::finish() {
  BlockCopy result = BlockCopy::kCopied;
  if (run_length_ > 0) result = copy({run_offset_, run_length_, run_target_});
  run_length_ = 0;
  if (result != BlockCopy::kCopied) return result;
  return flush_batch();
}

bool copy_file(File& in, File& out) {
  const std::int64_t length = in.length();
  if (length < 0 || !in.seek_to(0)) return false;
  if (const std::optional<FileInfo>& info = in.opened()) (void)out.copy_ownership(*info);
  std::vector<std::uint8_t> buffer(kMinimumCopyBuffer);
  std::int64_t copied = 0;
  for (;;) {
    const ReadResult read = in.read_fully(buffer);
    if (read.failed()) return false;
    const std::size_t n = read.count;
    if (n > 0 && out.write_fully(std::span(buffer.data(), n)) != n) return false;
    copied += static_cast<std::int64_t>(n);
    if (n < buffer.size()) break;
  }
  // A close that fails after a good flush changes nothing of what is on the disk.
  if (copied != length || !out.sync()) return false;
  (void)out.close();
  return true;
}

}  // namespace bk
