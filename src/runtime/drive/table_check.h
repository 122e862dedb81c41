// The check of a table file (runtime/drive/table_file.h) that -verify makes:
// what in it points past its end or cannot be read as it stands. It reads
// and never writes.
#pragma once

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/drive/file.h"
#include "runtime/drive/table_file.h"
#include "runtime/text/coding.h"
#include "runtime/text/text_format.h"

namespace bk {

// One text per fault found, naming the record by its position in the
// table (counted from 0). The Layout also names where a record keeps its
// name (kNameOffset, kNameSize) and its block (kBlockOffsetOffset,
// kBlockLengthOffset): the check reads those fields and decodes nothing
// else.
struct TableCheck {
  std::vector<std::string> faults;
  bool read_failed = false;  // the drive failed a read: the file is not wholly checked
};
template <class Layout>
TableCheck check_table_file(File& file) {
  TableCheck check;
  std::vector<std::string>& faults = check.faults;
  const std::int64_t length = file.length();
  std::array<std::uint8_t, Layout::kHeaderSize> header_bytes{};
  if (length < 0 || !file.seek_to(0)) {
    faults.push_back(format_text("cannot be read: %s", std::strerror(errno)));
    check.read_failed = true;
    return check;
  }
  if (const ReadResult read = file.read_fully(header_bytes); !read.whole(header_bytes.size())) {
    faults.push_back(read.failed() ? format_text("cannot be read: %s", std::strerror(read.error))
                                   : format_text("shorter than its %zu-byte header", Layout::kHeaderSize));
    check.read_failed = read.failed();
    return check;
  }
  const auto header = Layout::decode_header(header_bytes);
  const std::int64_t table = Layout::table_offset(header);
  const std::size_t count = Layout::record_count(header);
  const std::int64_t table_end = table + static_cast<std::int64_t>(count * Layout::kRecordSize);
  if (table_end > length) {
    faults.push_back(format_text("its table of %zu records at offset %lld ends past the end of the file (%lld bytes)",
                                 count, static_cast<long long>(table), static_cast<long long>(length)));
    return check;
  }
  // The table in pieces: memory stays small whatever the file holds.
  const TableResult read = table_file_detail::for_each_record<Layout::kRecordSize>(
      file, table, count, [&](std::size_t i, std::span<std::uint8_t, Layout::kRecordSize> bytes) {
        const std::uint32_t block_offset = get_u32(bytes, Layout::kBlockOffsetOffset);
        const std::uint16_t block_length = get_u16(bytes, Layout::kBlockLengthOffset);
        if (static_cast<std::int64_t>(block_offset) + block_length > length) {
          faults.push_back(format_text("record %zu: its block at offset %lu (%u bytes) ends past the end of the file",
                                       i, static_cast<unsigned long>(block_offset),
                                       static_cast<unsigned>(block_length)));
        }
        if (std::memchr(bytes.data() + Layout::kNameOffset, 0, Layout::kNameSize) == nullptr) {
          faults.push_back(format_text("record %zu: its name has no terminator", i));
        }
      });
  if (read != TableResult::kDone) {
    faults.push_back(format_text("its table of %zu records at offset %lld cannot be read: %s", count,
                                 static_cast<long long>(table), std::strerror(read.error())));
    check.read_failed = true;
  }
  return check;
}

}  // namespace bk
