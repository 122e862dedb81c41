#include "users/user_file_reader.h"

#include <new>

#include "runtime/coding.h"

namespace bk {

std::optional<UserFileContents> read_user_file(File& file) {
  UserFileContents contents;
  contents.length = file.length();
  if (contents.length < 0 || !file.seek_to(0)) return std::nullopt;
  UserHeaderBytes header{};
  if (file.read_fully(header) != header.size()) return contents;
  contents.whole_header = true;
  contents.header = decode_user_header(header);
  const auto count = static_cast<std::size_t>(user_record_count(contents.length));
  std::vector<std::uint8_t> records;
  try {
    records.resize(count * kUserRecordSize);
    contents.records.reserve(count);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  // The file may have been cut meanwhile: only what was read counts.
  const std::size_t got = file.read_fully(records) / kUserRecordSize;
  for (std::size_t i = 0; i < got; ++i) {
    contents.records.push_back(decode_user_record(record_slot<kUserRecordSize>(records, i)));
  }
  return contents;
}

std::string stored_user_name(const UserRecord& record) {
  return record.name.substr(0, user_record_layout::kNameSize - 1);
}

}  // namespace bk
