// Copying byte ranges between files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/drive/file.h"

namespace bk {

// kShortRead: a block lies past the end of the source (a damaged file);
// kReadFailed: the drive answered a read of the source with an error.
enum class BlockCopy { kCopied, kShortRead, kReadFailed, kShortWrite };

// Appends blocks of `source` one after another at the current position of
// `target`. Blocks that follow each other in `source` are joined into one
// transfer, done inside the kernel where both files lie on local disks and
// the file systems allow it, and otherwise through `buffer` in pieces of
// its size (at least 64 KiB; 1 MiB on a network drive, where the kernel's
// own copy may go back and forth in pieces of 64 KiB, a round trip each),
// so memory never grows with the length of a run.
class BlockStream {
 public:
  BlockStream(File& source, File& target, std::vector<std::uint8_t>& buffer);

  // Queues the `length` bytes at `offset` of the source, to go to
  // `target_offset` of the target (-1: right after what was queued, at the
  // target's current position); may copy what was queued before. Blocks
  // join when they follow each other in both files.
  [[nodiscard]] BlockCopy add(std::int64_t offset, std::size_t length, std::int64_t target_offset = -1);
  // Copies whatever is still queued.
  [[nodiscard]] BlockCopy finish();
  // After kReadFailed: the system's error of the read that failed.
  int read_error() const { return read_error_; }

 private:
  // A run of the source, for its place in the target.
  struct Piece {
    std::int64_t source;
    std::size_t length;
    std::int64_t target;
  };
  // Copies a run that joined no neighbour: a long one inside the kernel;
  // short ones that follow each other in the target (a library whose
  // directory is in another order than its blocks) are gathered, each read
  // where it lies, and written in one piece.
  [[nodiscard]] BlockCopy copy(const Piece& run);
  [[nodiscard]] BlockCopy flush_batch();
  // Reads the batch's runs into `gathered` in one read where they lie close
  // together in the source; false when they do not, or the read fell short.
  bool read_batch_together(std::span<std::uint8_t> gathered);

  File& source_;
  File& target_;
  std::vector<std::uint8_t>& buffer_;
  std::size_t least_buffer_;  // what a copy through the buffer uses at least
  bool in_kernel_;            // long runs are copied inside the kernel
  std::int64_t run_offset_ = 0;
  std::size_t run_length_ = 0;
  std::int64_t run_target_ = -1;
  std::vector<Piece> batch_;  // short runs back to back in the target
  std::size_t batch_length_ = 0;
  std::unique_ptr<std::uint8_t[]> gathered_;  // a batch's runs, back to back
  std::vector<std::uint8_t> source_gap_;      // what lies between a batch's runs in the source
  int read_error_ = 0;
};

// Copies the whole open file `in` into `out` (empty, open for writing),
// gives it the permissions, owner and group of `in` where it may, and
// flushes it to the disk; false on any failure.
[[nodiscard]] bool copy_file(File& in, File& out);

}  // namespace bk
