// The ways a user record reaches the user file, each stamped and written
// whole under a write lock on its 208 bytes that is refused at once when
// another workstation holds any of them. A record that another workstation
// may have changed since it was read is always read again under the lock,
// so no change made in the meantime is lost. A write or flush answered with
// an error is judged by the record: read back under the same lock, it is
// done when the record holds the new bytes, failed when it holds the old,
// and put back as it was when it holds neither.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "runtime/drive/file.h"
#include "runtime/text/outcome.h"
#include "users/user_file_format.h"

namespace bk {

// What a write of a user record came to, with the system's error where a
// lock or a read failed: the error travels inside the result.
struct RecordWriteKinds {
  enum Kind {
    kWritten,
    kLockRefused,  // nothing was written
    kLockFailed,   // the lock service failed (not another holder): nothing was written
    kNotThatUser,  // the slot no longer holds the user named: nothing was written
    kReadFailed,   // the drive answered a read of the slot with an error: nothing was written
    kFailed,       // the slot could not be written; it holds what it held before
    kDamaged,      // the write failed part way and the old bytes could not be put back: the record may be damaged
    // The write or flush was answered with an error, and the drive did not
    // confirm what the record holds: it could not be read back, or it read
    // back new on a drive that may answer from this workstation's own
    // cache (a network or FUSE mount).
    kUnconfirmed,
  };
};
class RecordWrite : public RecordWriteKinds, public Outcome<RecordWriteKinds::Kind> {
 public:
  using Outcome::Outcome;
};

// A fresh record of user `name` with clear `password` (at most 24
// characters), stamped `now`; `set_flag_two` adds 2 to its flags.
UserRecord new_user_record(std::string_view name, std::string_view password, bool set_flag_two, std::int64_t now);

// What a slot holds once its user is deleted: no name, no password, no
// log-in, stamped `now`.
UserRecord free_slot_record(std::int64_t now);

// A password change in `record`: the name written again, the password
// transformed with the new stamp `now`, and 2 added to the flags when
// `set_flag_two`. Every other field keeps its value.
void set_user_password(UserRecord& record, std::string_view name, std::string_view password, bool set_flag_two,
                       std::int64_t now);

// Writes a new user's `record` into slot `slot` when that slot is still
// free under its lock, otherwise into the first slot that is free then, or
// at the file's end. `*slot_written`, when given, receives the slot used.
[[nodiscard]] RecordWrite write_new_user_record(File& file, std::uint32_t slot, UserRecord record,
                                                std::uint32_t* slot_written = nullptr);
// The same for a caller that holds a write lock on bytes 0 to
// `held_bytes` - 1 of this same open file.
[[nodiscard]] RecordWrite write_new_user_record_under_lock(File& file, std::int64_t held_bytes, std::uint32_t slot,
                                                           UserRecord record, std::uint32_t* slot_written = nullptr);

// Appends new users' `records` at the file's end (where `expected_end`
// slots end it, unless it has grown since), in their order, under one
// write lock on the tail beyond the caller's lock on bytes 0 to
// `held_bytes` - 1, which lasts until the caller closes the file; written
// in pieces of about 1 MiB and flushed once. `first_slot` receives the
// first one's slot and `done` how many are on the drive whole and new,
// those first in order (all of them with kWritten). A write or flush that
// fails is judged by reading back, as a single record's; the records
// after `done` were not written, or only a partial record at the end,
// which is no record.
[[nodiscard]] RecordWrite append_user_records_under_lock(File& file, std::int64_t held_bytes,
                                                         std::span<UserRecord> records, std::uint32_t expected_end,
                                                         std::uint32_t& first_slot, std::size_t& done);

// Changes the record of user `name` in slot `slot` as it is in the file
// now: takes the record's lock, reads it again and, only when it still
// holds `name`, lets `change` edit it and writes it back, so the fields
// that `change` leaves alone keep what any workstation wrote last. An empty
// `name` names no user. `*written`, when given, receives the record as
// written.
[[nodiscard]] RecordWrite update_user_record(File& file, std::uint32_t slot, std::string_view name,
                                             const std::function<void(UserRecord&)>& change,
                                             UserRecord* written = nullptr);

// When the lock of a record write ends: as the write returns, or with the
// close of the file that the caller makes next (one call to the drive
// fewer where an unlock and a close would be two).
enum class LockEnd { kOnReturn, kWithClose };

// The same for a caller that holds a write lock on bytes 0 to
// `held_bytes` - 1 of this same open file: only the part of the record
// beyond them is locked here. Locking and releasing a range inside the
// caller's own lock would cut that range out of it.
[[nodiscard]] RecordWrite update_user_record_under_lock(File& file, std::int64_t held_bytes, std::uint32_t slot,
                                                        std::string_view name,
                                                        const std::function<void(UserRecord&)>& change,
                                                        UserRecord* written = nullptr,
                                                        LockEnd lock_end = LockEnd::kOnReturn);

// Clears the log-in fields of slot `slot` while it holds no user (a free
// slot that shows a log-in, which nobody can log out), for a caller that
// holds a write lock on bytes 0 to `held_bytes` - 1 of this file;
// kNotThatUser when a user holds the slot now.
[[nodiscard]] RecordWrite clear_free_slot_log_in_under_lock(File& file, std::int64_t held_bytes, std::uint32_t slot);

// Sets the header's count of users logged in to `logged_in` (the records
// that show a log-in), at most 127, the largest its one signed byte holds;
// `header` is the header as read under the caller's write lock on bytes 0
// to 9 999. Written and flushed only when it differs. A write answered with
// an error is judged by the byte read back; kUnknown when even that read
// fails.
enum class CountWrite { kWritten, kFailed, kUnknown };
[[nodiscard]] CountWrite write_logged_in_count(File& file, const UserHeaderBytes& header, int logged_in);

}  // namespace bk
