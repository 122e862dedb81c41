#include "runtime/table_file.h"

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

TableResult TableCopy::begin(Platform& platform, const std::string& temporary, std::size_t header_size) {
  out_ = File::create(platform, temporary);
  if (!out_.is_open()) return TableResult::kCreateFailed;
  const std::vector<std::uint8_t> placeholder(header_size, 0);
  if (out_.write_fully(placeholder) != placeholder.size()) return TableResult::kShortWrite;
  try {
    // The copy buffer of the format: its largest block. Blocks longer than
    // the header claims (a damaged file) are copied in pieces of it.
    buffer_.resize(copy_buffer_);
  } catch (const std::bad_alloc&) {
    return TableResult::kNoMemory;
  }
  stream_.emplace(source_, out_, buffer_);
  return TableResult::kDone;
}

namespace {

TableResult result_of(BlockCopy copied) {
  switch (copied) {
    case BlockCopy::kCopied: return TableResult::kDone;
    case BlockCopy::kShortRead: return TableResult::kShortRead;
    default: return TableResult::kShortWrite;
  }
}

}  // namespace

TableResult TableCopy::add_block(std::int64_t offset, std::size_t length, std::int64_t target_offset) {
  return result_of(stream_->add(offset, length, target_offset));
}

TableResult TableCopy::finish(std::int64_t table_offset, std::span<const std::uint8_t> records,
                              std::span<const std::uint8_t> header) {
  if (const TableResult copied = result_of(stream_->finish()); copied != TableResult::kDone) return copied;
  if (!out_.seek_to(table_offset) || out_.write_fully(records) != records.size()) return TableResult::kShortWrite;
  if (!out_.seek_to(0) || out_.write_fully(header) != header.size()) return TableResult::kShortWrite;
  // On the disk before it can take the file's name.
  if (!out_.sync() || !out_.close()) return TableResult::kShortWrite;
  return TableResult::kDone;
}

}  // namespace bk::table_file_detail
