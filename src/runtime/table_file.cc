#include "runtime/table_file.h"

#include "runtime/block_copy.h"

namespace bk::table_file_detail {

TableResult read_records(File& source, std::int64_t offset, std::size_t count, std::size_t record_size,
                         std::vector<std::uint8_t>& records) {
  try {
    records.resize(count * record_size);
  } catch (const std::bad_alloc&) {
    return TableResult::kNoMemory;
  }
  if (!source.seek_to(offset) || source.read_fully(records) != records.size()) return TableResult::kShortRead;
  return TableResult::kDone;
}

TableResult write_copy(Platform& platform, const std::string& temporary, File& source,
                       std::span<const std::uint8_t> header, const std::vector<Block>& blocks,
                       std::size_t copy_buffer, std::span<const std::uint8_t> records) {
  File out = File::create(platform, temporary);
  if (!out.is_open()) return TableResult::kCreateFailed;
  const std::vector<std::uint8_t> placeholder(header.size(), 0);
  if (out.write_fully(placeholder) != placeholder.size()) return TableResult::kShortWrite;

  std::vector<std::uint8_t> buffer;
  try {
    // The copy buffer of the format: its largest block. Blocks longer than
    // the header claims (a damaged file) are copied in pieces of it.
    buffer.resize(copy_buffer);
  } catch (const std::bad_alloc&) {
    return TableResult::kNoMemory;
  }
  BlockStream stream(source, out, buffer);
  auto failed = [](BlockCopy result) {
    return result == BlockCopy::kShortRead ? TableResult::kShortRead : TableResult::kShortWrite;
  };
  for (const Block& block : blocks) {
    const BlockCopy copied = stream.add(block.offset, block.length);
    if (copied != BlockCopy::kCopied) return failed(copied);
  }
  if (const BlockCopy copied = stream.finish(); copied != BlockCopy::kCopied) return failed(copied);
  if (out.write_fully(records) != records.size()) return TableResult::kShortWrite;
  if (!out.seek_to(0) || out.write_fully(header) != header.size()) return TableResult::kShortWrite;
  // On the disk before it can take the file's name.
  if (!out.sync() || !out.close()) return TableResult::kShortWrite;
  return TableResult::kDone;
}

}  // namespace bk::table_file_detail
