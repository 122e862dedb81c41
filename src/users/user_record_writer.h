// The one way a user record reaches the user file: stamped, its password
// transformed, written whole under a 208-byte write lock that is refused at
// once when another workstation holds any of those bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "runtime/file.h"
#include "users/user_file_format.h"

namespace bk {

enum class RecordWrite {
  kWritten,
  kLockRefused,  // nothing was written
  kFailed,       // the slot could not be read back or written; what it held is restored where possible
};

// Writes `record` as it stands into slot `index` of `file`.
RecordWrite write_record_at(File& file, std::uint32_t index, const UserRecord& record);

// Changes the record in slot `index` as it is in the file now: takes the
// record's lock, reads it again under the lock, lets `change` edit it and
// writes it back, so whatever another workstation wrote meanwhile into the
// fields that `change` leaves alone survives. On success `*written`, when
// given, receives the record as written.
RecordWrite update_user_record(File& file, std::uint32_t index,
                               const std::function<void(UserRecord&)>& change,
                               UserRecord* written = nullptr);

// Writes user `name` with clear `password` (at most 24 characters) into slot
// `index`, stamped with the current time; `set_flag_two` adds 2 to the
// flags. With `existing` null the slot gets a fresh record. Otherwise the
// slot's current record keeps every field but name, password, stamp and
// flags, and `*existing` receives what was written.
RecordWrite write_user_record(File& file, std::uint32_t index, std::string_view name,
                              std::string_view password, bool set_flag_two, UserRecord* existing);

}  // namespace bk
