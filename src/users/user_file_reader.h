// The whole user file read at once, for the jobs that look at every user:
// the list for scripts, the log out by name and the check of the file.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/file.h"
#include "users/user_file_format.h"

namespace bk {

struct UserFileContents {
  std::int64_t length = 0;        // the file's length in bytes
  bool whole_header = false;      // the file is at least a header long
  UserFileHeader header;          // as read when `whole_header`
  std::vector<UserRecord> records;  // every whole record, in slot order
};

// Reads `file` from its start; nothing when it cannot be read or the
// records do not fit in memory. A tail shorter than a record is left out.
std::optional<UserFileContents> read_user_file(File& file);

// The name as every writer keeps it: at most 27 characters.
std::string stored_user_name(const UserRecord& record);

}  // namespace bk
