#include "users/user_record_writer.h"

namespace bk {
namespace {

// Writes the 208 bytes at the slot; the lock must be held.
bool put_slot(File& file, std::int64_t offset, std::span<const std::uint8_t> bytes) {
  return file.seek_to(offset) && file.write_fully(bytes) == bytes.size();
}

void fill_user(UserRecord& record, std::uint32_t index, std::string_view name,
               std::string_view password, bool set_flag_two, std::int64_t now) {
  record.index = static_cast<std::uint16_t>(index);
  record.stamp = static_cast<std::uint32_t>(now);
  store_password(record, password);
  if (set_flag_two) record.flags |= kFlagTwo;
  record.name = std::string(name.substr(0, user_record_layout::kNameSize - 1));
}

}  // namespace

RecordWrite write_record_at(File& file, std::uint32_t index, const UserRecord& record) {
  const std::int64_t offset = user_record_offset(index);
  RangeLock lock(file, LockKind::kWrite, offset, kUserRecordSize);
  if (!lock.held()) return RecordWrite::kLockRefused;
  const UserRecordBytes bytes = encode_user_record(record);
  return put_slot(file, offset, bytes) && file.sync() ? RecordWrite::kWritten : RecordWrite::kFailed;
}

RecordWrite update_user_record(File& file, std::uint32_t index,
                               const std::function<void(UserRecord&)>& change, UserRecord* written) {
  const std::int64_t offset = user_record_offset(index);
  RangeLock lock(file, LockKind::kWrite, offset, kUserRecordSize);
  if (!lock.held()) return RecordWrite::kLockRefused;

  UserRecordBytes before{};
  if (!file.seek_to(offset) || file.read_fully(before) != before.size()) return RecordWrite::kFailed;
  UserRecord record = decode_user_record(before);
  change(record);
  const UserRecordBytes after = encode_user_record(record);
  if (!put_slot(file, offset, after) || !file.sync()) {
    // A write that stopped part way would leave a record that is neither the
    // old one nor the new: put the old bytes back.
    put_slot(file, offset, before);
    return RecordWrite::kFailed;
  }
  if (written != nullptr) *written = record;
  return RecordWrite::kWritten;
}

RecordWrite write_user_record(File& file, std::uint32_t index, std::string_view name,
                              std::string_view password, bool set_flag_two, UserRecord* existing) {
  const std::int64_t now = file.platform().now();
  if (existing == nullptr) {
    UserRecord record = fresh_user_record();
    fill_user(record, index, name, password, set_flag_two, now);
    return write_record_at(file, index, record);
  }
  return update_user_record(
      file, index,
      [&](UserRecord& record) { fill_user(record, index, name, password, set_flag_two, now); },
      existing);
}

}  // namespace bk
