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
      // A network drive may answer the read from this workstation's own
      // cache of the write it has just refused.
      return file.on_anonymous_device() ? RecordWrite::kUnconfirmed : RecordWrite::kWritten;
    }
    if (before != nullptr && now == *before) return RecordWrite::kFailed;
  } else if (!read.failed() && read.count == 0) {
    return RecordWrite::kFailed;  // nothing of it reached the end of the file
  }
  // A record read back neither old nor new may be damaged; one that could
  // not be read back at all is not known to be either.
  const RecordWrite::Kind unknown = read.failed() ? RecordWrite::kUnconfirmed : RecordWrite::kDamaged;
  // Nothing to put back: a record added at the end.
  if (before == nullptr) return read.failed() ? unknown : RecordWrite::kFailed;
  // The old bytes are back once they are written whole, flushed or not.
  const bool restored = file.write_fully_at(*before, offset) == before->size();
  if (restored) (void)file.sync();
  return restored ? RecordWrite::kFailed : unknown;
}

// Locks bytes [from, end) of `file` beyond the first `held` bytes, which
// the caller holds already (none when it holds them all): nothing once
// they are held, else what the refusal comes to (kLockRefused where
// another workstation holds some of them, kLockFailed with the lock's
// error where the lock service failed).
std::optional<RecordWrite> lock_beyond(File& file, std::int64_t held, std::int64_t from, std::int64_t end,
                                       std::optional<RangeLock>& lock) {
  if (end <= held) return std::nullopt;
  from = std::max(from, held);
  lock.emplace(file, LockKind::kWrite, from, end - from);
  if (lock->held()) return std::nullopt;
  return lock->busy() ? RecordWrite(RecordWrite::kLockRefused) : RecordWrite(RecordWrite::kLockFailed, lock->error());
}

// Writes `record` into `slot` if the slot is free under its lock; the
// caller holds bytes 0 to `held` - 1 already. Nothing when a user holds
// the slot.
std::optional<RecordWrite> claim_slot(File& file, std::uint32_t slot, UserRecord& record, std::int64_t held = 0) {
  const std::int64_t offset = user_record_offset(slot);
  std::optional<RangeLock> lock;
  if (std::optional<RecordWrite> refused =
          lock_beyond(file, held, offset, offset + static_cast<std::int64_t>(kUserRecordSize), lock)) {
    return refused;
  }
  UserRecordBytes before{};
  const ReadResult read = get_slot(file, offset, before);
  if (read.failed()) return RecordWrite(RecordWrite::kReadFailed, read.error);
  const bool whole = read.count == before.size();
  if (whole && !decode_user_record(before).name.empty()) return std::nullopt;
  record.index = static_cast<std::uint16_t>(slot);
  return replace_slot(file, offset, whole ? &before : nullptr, encode_user_record(record));
}

// The slots that hold no user now, read without a lock: each is claimed
// under its own lock before it is used. A read that fails leaves the
// list unknown: a slot not read is not known to be free.
ReadResult free_slots(File& file, std::vector<std::uint32_t>& slots) {
  return for_each_record(file, [&](std::uint32_t slot, std::span<const std::uint8_t, kUserRecordSize> bytes) {
    if (bytes[user_record_layout::kNameOffset] == 0) slots.push_back(slot);
  });
}

// Locks the part of the record from `lock_from` on (none when the caller
// holds all of it), reads it again, checks whose it is (user `name`, or no
// user at all with `free_slot`) and writes the change.
RecordWrite update_locked_part(File& file, std::int64_t lock_from, std::uint32_t slot, std::string_view name,
                               const std::function<void(UserRecord&)>& change, UserRecord* written,
                               bool free_slot = false, LockEnd lock_end = LockEnd::kOnReturn) {
  const std::int64_t offset = user_record_offset(slot);
  std::optional<RangeLock> lock;
  if (std::optional<RecordWrite> refused =
          lock_beyond(file, lock_from, offset, offset + static_cast<std::int64_t>(kUserRecordSize), lock)) {
    return *refused;
  }
  if (lock && lock_end == LockEnd::kWithClose) lock->keep_until_close();
  if (name.empty() && !free_slot) return RecordWrite::kNotThatUser;
  UserRecordBytes before{};
  const ReadResult read = get_slot(file, offset, before);
  if (read.failed()) return {RecordWrite::kReadFailed, read.error};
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
  return write_new_user_record_under_lock(file, 0, slot, std::move(record), slot_written);
}

RecordWrite write_new_user_record_under_lock(File& file, std::int64_t held_bytes, std::uint32_t slot, UserRecord record,
                                             std::uint32_t* slot_written) {
  auto written_at = [&](std::uint32_t at, RecordWrite result) {
    if (result == RecordWrite::kWritten && slot_written != nullptr) *slot_written = at;
    return result;
  };
  if (const std::optional<RecordWrite> first = claim_slot(file, slot, record, held_bytes)) {
    return written_at(slot, *first);
  }
  std::vector<std::uint32_t> candidates;
  if (const ReadResult read = free_slots(file, candidates); read.failed()) {
    return {RecordWrite::kReadFailed, read.error};
  }
  for (const std::uint32_t candidate : candidates) {
    const std::optional<RecordWrite> claim = claim_slot(file, candidate, record, held_bytes);
    // Another workstation busy with a slot, or quicker to it: try the next.
    if (claim && *claim != RecordWrite::kLockRefused) return written_at(candidate, *claim);
  }
  for (int attempt = 0; attempt < kEndTries; ++attempt) {
    const auto end = static_cast<std::uint32_t>(user_record_count(file.length()));
    if (const std::optional<RecordWrite> claim = claim_slot(file, end, record, held_bytes)) {
      return written_at(end, *claim);
    }
  }
  return RecordWrite::kFailed;
}

RecordWrite append_user_records_under_lock(File& file, std::int64_t held_bytes, std::span<UserRecord> records,
                                           std::uint32_t expected_end, std::uint32_t& first_slot, std::size_t& done) {
  done = 0;
  if (records.empty()) return RecordWrite::kWritten;
  const auto span_bytes = static_cast<std::int64_t>(records.size() * kUserRecordSize);
  // Another workstation may append meanwhile: the tail is ours once locked
  // with nothing beyond the end that was expected, which is then looked at
  // once; the lock lasts until the caller closes the file.
  std::optional<RangeLock> lock;
  std::int64_t offset = -1;
  std::int64_t end = user_record_offset(expected_end);
  for (int attempt = 0; attempt < kEndTries && offset < 0; ++attempt) {
    lock.reset();
    if (const std::optional<RecordWrite> refused = lock_beyond(file, held_bytes, end, end + span_bytes, lock)) {
      if (*refused != RecordWrite::kLockRefused) return *refused;
      end = user_record_offset(static_cast<std::uint32_t>(user_record_count(file.length())));
      continue;
    }
    const std::int64_t now = user_record_offset(static_cast<std::uint32_t>(user_record_count(file.length())));
    if (now == end) {
      offset = end;
    } else {
      end = now;
    }
  }
  if (offset < 0) return RecordWrite::kLockRefused;
  if (lock) lock->keep_until_close();
  first_slot = static_cast<std::uint32_t>((offset - user_record_offset(0)) / kUserRecordSize);
  // Written in pieces of about 1 MiB, flushed once: a record is done once
  // it is on the drive whole, as read back where a write or the flush failed.
  constexpr std::size_t kPiece = (std::size_t{1} << 20) / kUserRecordSize;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(std::min(records.size(), kPiece) * kUserRecordSize);
  bool failed = false;
  std::size_t written = 0;
  for (std::size_t from = 0; from < records.size() && !failed; from += kPiece) {
    bytes.clear();
    const std::size_t n = std::min(kPiece, records.size() - from);
    for (std::size_t i = 0; i < n; ++i) {
      UserRecord& record = records[from + i];
      record.index = static_cast<std::uint16_t>(first_slot + from + i);
      const UserRecordBytes encoded = encode_user_record(record);
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    const std::int64_t at = offset + static_cast<std::int64_t>(from * kUserRecordSize);
    failed = file.write_fully_at(bytes, at) != bytes.size();
    if (!failed) written = from + n;
  }
  if (!failed && file.sync()) {
    done = records.size();
    return RecordWrite::kWritten;
  }
  // Judged by the drive: the records that read back whole and new are done.
  for (std::size_t i = 0; i < records.size(); ++i) {
    UserRecordBytes now{};
    const ReadResult read = file.read_fully_at(now, offset + static_cast<std::int64_t>(i * kUserRecordSize));
    if (read.failed()) return i < written ? RecordWrite::kUnconfirmed : RecordWrite::kFailed;
    if (!read.whole(now.size()) || now != encode_user_record(records[i])) break;
    done = i + 1;
  }
  (void)file.sync();  // once more; what the drive holds is what was read
  if (done == records.size()) return file.on_anonymous_device() ? RecordWrite::kUnconfirmed : RecordWrite::kWritten;
  return RecordWrite::kFailed;
}

RecordWrite update_user_record(File& file, std::uint32_t slot, std::string_view name,
                               const std::function<void(UserRecord&)>& change, UserRecord* written) {
  return update_locked_part(file, 0, slot, name, change, written);
}

RecordWrite update_user_record_under_lock(File& file, std::int64_t held_bytes, std::uint32_t slot,
                                          std::string_view name, const std::function<void(UserRecord&)>& change,
                                          UserRecord* written, LockEnd lock_end) {
  return update_locked_part(file, held_bytes, slot, name, change, written, false, lock_end);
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
  const auto count = static_cast<std::uint8_t>(std::clamp(logged_in, 0, kMostCountedLogIns));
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
