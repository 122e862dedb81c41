#include "users/user_record_writer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "users/user_file_reader.h"

namespace bk {
namespace {

constexpr int kEndTries = 64;  // appends by other workstations racing ours

// Reads the slot: a count short of a record where the file holds no whole
// record there, failed where the drive answered with an error.
ReadResult get_slot(File& file, std::int64_t offset, UserRecordBytes& bytes) {
  return file.read_fully_at(bytes, offset);
}

// Writes `after` where `before` was read. A drive may carry out a write and
// still answer with an error, so an error is judged by what the record
// holds then: the new bytes are a write done; a write that stopped part
// way would leave a record that is neither, so the old bytes go back. When
// even that fails, the caller must say that the record may be damaged.
RecordWrite replace_slot(File& file, std::int64_t offset, const UserRecordBytes* before, const UserRecordBytes& after) {
  const std::size_t moved = file.write_fully_at(after, offset);
  if (moved == after.size() && file.sync()) return RecordWrite::kWritten;
  UserRecordBytes now{};
  const ReadResult read = get_slot(file, offset, now);
  if (read.whole(now.size())) {
    if (now == after) {
      (void)file.sync();  // once more; what the drive holds is the new record
      return RecordWrite::kWritten;
    }
    if (before != nullptr && now == *before) return RecordWrite::kFailed;
  } else if (!read.failed() && read.count == 0) {
    return RecordWrite::kFailed;  // nothing of it reached the end of the file
  }
  // A record that cannot be read back may hold anything: with nothing to
  // put back (a record added at the end), it may be damaged.
  if (before == nullptr) return read.failed() ? RecordWrite::kDamaged : RecordWrite::kFailed;
  // The old bytes are back once they are written whole, flushed or not.
  const bool restored = file.write_fully_at(*before, offset) == before->size();
  if (restored) (void)file.sync();
  return restored ? RecordWrite::kFailed : RecordWrite::kDamaged;
}

enum class Claim { kWritten, kTaken, kRefused, kLockFailed, kReadFailed, kFailed, kDamaged };

// Writes `record` into `slot` if the slot is free under its lock.
Claim claim_slot(File& file, std::uint32_t slot, UserRecord& record) {
  const std::int64_t offset = user_record_offset(slot);
  RangeLock lock(file, LockKind::kWrite, offset, kUserRecordSize);
  if (!lock.held()) return lock.busy() ? Claim::kRefused : Claim::kLockFailed;
  UserRecordBytes before{};
  const ReadResult read = get_slot(file, offset, before);
  if (read.failed()) return Claim::kReadFailed;
  const bool whole = read.count == before.size();
  if (whole && !decode_user_record(before).name.empty()) return Claim::kTaken;
  record.index = static_cast<std::uint16_t>(slot);
  switch (replace_slot(file, offset, whole ? &before : nullptr, encode_user_record(record))) {
    case RecordWrite::kWritten: return Claim::kWritten;
    case RecordWrite::kDamaged: return Claim::kDamaged;
    default: return Claim::kFailed;
  }
}

RecordWrite result_of(Claim claim) {
  switch (claim) {
    case Claim::kWritten: return RecordWrite::kWritten;
    case Claim::kRefused: return RecordWrite::kLockRefused;
    case Claim::kLockFailed: return RecordWrite::kLockFailed;
    case Claim::kReadFailed: return RecordWrite::kReadFailed;
    case Claim::kDamaged: return RecordWrite::kDamaged;
    default: return RecordWrite::kFailed;
  }
}

// The slots that hold no user now, read without a lock: each is claimed
// under its own lock before it is used. Nothing when the file cannot be
// read: a slot not read is not known to be free.
std::optional<std::vector<std::uint32_t>> free_slots(File& file) {
  std::vector<std::uint32_t> slots;
  const ReadResult read =
      for_each_record(file, [&](std::uint32_t slot, std::span<const std::uint8_t, kUserRecordSize> bytes) {
        if (bytes[user_record_layout::kNameOffset] == 0) slots.push_back(slot);
      });
  if (read.failed()) return std::nullopt;
  return slots;
}

// Locks the part of the record from `lock_from` on (none when the caller
// holds all of it), reads it again, checks whose it is (user `name`, or no
// user at all with `free_slot`) and writes the change.
RecordWrite update_locked_part(File& file, std::int64_t lock_from, std::uint32_t slot, std::string_view name,
                               const std::function<void(UserRecord&)>& change, UserRecord* written,
                               bool free_slot = false) {
  const std::int64_t offset = user_record_offset(slot);
  const std::int64_t end = offset + static_cast<std::int64_t>(kUserRecordSize);
  std::optional<RangeLock> lock;
  if (lock_from < end) {
    const std::int64_t from = std::max(offset, lock_from);
    lock.emplace(file, LockKind::kWrite, from, end - from);
    if (!lock->held()) return lock->busy() ? RecordWrite::kLockRefused : RecordWrite::kLockFailed;
  }
  if (name.empty() && !free_slot) return RecordWrite::kNotThatUser;
  UserRecordBytes before{};
  const ReadResult read = get_slot(file, offset, before);
  if (read.failed()) return RecordWrite::kReadFailed;
  if (read.count != before.size()) return RecordWrite::kFailed;
  UserRecord record = decode_user_record(before);
  // Compared as the record would be written back: a name that fills its
  // field without a terminator counts as its first 27 characters.
  if (free_slot ? !record.name.empty()
                : std::string_view(record.name).substr(0, user_record_layout::kNameSize - 1) != name) {
    return RecordWrite::kNotThatUser;
  }
  change(record);
  record.index = static_cast<std::uint16_t>(slot);  // rewrites go to the record's own slot
  const RecordWrite result = replace_slot(file, offset, &before, encode_user_record(record));
  if (result == RecordWrite::kWritten && written != nullptr) *written = record;
  return result;
}

}  // namespace

UserRecord new_user_record(std::string_view name, std::string_view password, bool set_flag_two, std::int64_t now) {
  UserRecord record = fresh_user_record();
  set_user_password(record, name, password, set_flag_two, now);
  return record;
}

UserRecord free_slot_record(std::int64_t now) { return new_user_record("", "", false, now); }

void set_user_password(UserRecord& record, std::string_view name, std::string_view password, bool set_flag_two,
                       std::int64_t now) {
  record.stamp = static_cast<std::uint32_t>(now);
  store_password(record, password);
  if (set_flag_two) record.flags |= kFlagTwo;
  record.name = std::string(name.substr(0, user_record_layout::kNameSize - 1));
}

RecordWrite write_new_user_record(File& file, std::uint32_t slot, UserRecord record, std::uint32_t* slot_written) {
  auto written_at = [&](std::uint32_t at, Claim claim) {
    if (claim == Claim::kWritten && slot_written != nullptr) *slot_written = at;
    return result_of(claim);
  };
  const Claim first = claim_slot(file, slot, record);
  if (first != Claim::kTaken) return written_at(slot, first);
  const std::optional<std::vector<std::uint32_t>> candidates = free_slots(file);
  if (!candidates) return RecordWrite::kReadFailed;
  for (const std::uint32_t candidate : *candidates) {
    const Claim claim = claim_slot(file, candidate, record);
    // Another workstation busy with a slot, or quicker to it: try the next.
    if (claim != Claim::kTaken && claim != Claim::kRefused) return written_at(candidate, claim);
  }
  for (int attempt = 0; attempt < kEndTries; ++attempt) {
    const auto end = static_cast<std::uint32_t>(user_record_count(file.length()));
    const Claim claim = claim_slot(file, end, record);
    if (claim != Claim::kTaken) return written_at(end, claim);
  }
  return RecordWrite::kFailed;
}

RecordWrite update_user_record(File& file, std::uint32_t slot, std::string_view name,
                               const std::function<void(UserRecord&)>& change, UserRecord* written) {
  return update_locked_part(file, 0, slot, name, change, written);
}

RecordWrite update_user_record_under_lock(File& file, std::int64_t held_bytes, std::uint32_t slot,
                                          std::string_view name, const std::function<void(UserRecord&)>& change,
                                          UserRecord* written) {
  return update_locked_part(file, held_bytes, slot, name, change, written);
}

RecordWrite clear_free_slot_log_in_under_lock(File& file, std::int64_t held_bytes, std::uint32_t slot) {
  return update_locked_part(
      file, held_bytes, slot, {},
      [](UserRecord& record) {
        record.login_time = 0;
        record.login_file.clear();
      },
      nullptr, true);
}

CountWrite write_logged_in_count(File& file, const UserHeaderBytes& header, int logged_in) {
  const auto count = static_cast<std::uint8_t>(std::clamp(logged_in, 0, 127));
  if (header[user_header_layout::kLoggedInCountOffset] == count) return CountWrite::kWritten;
  const std::array<std::uint8_t, 1> bytes{count};
  constexpr auto kOffset = static_cast<std::int64_t>(user_header_layout::kLoggedInCountOffset);
  if (file.write_fully_at(bytes, kOffset) == bytes.size() && file.sync()) return CountWrite::kWritten;
  // Answered with an error: the byte on the drive tells whether it was written.
  std::array<std::uint8_t, 1> now{};
  if (!file.read_fully_at(now, kOffset).whole(now.size())) return CountWrite::kUnknown;
  return now == bytes ? CountWrite::kWritten : CountWrite::kFailed;
}

}  // namespace bk
