// The check of the user file that -verify makes: what a crashed
// workstation or a damaged disk can leave in it. It reads, under the
// log-in scan's read lock, and never writes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/drive/file.h"
#include "runtime/drive/platform.h"
#include "users/user_file_format.h"

namespace bk {

// One text per fault found in the user file at `path`, naming the record
// by its slot (counted from 0) and its user. Looked for: a file shorter
// than its header or ending in part of a record, texts without their
// terminator, two users of one name, a count of users logged in that
// differs from the records that show a log-in, and stamps or log-in times
// after `now`.
struct UserFileCheck {
  std::vector<std::string> faults;
  std::optional<UserFileHeader> header;  // when the file holds one
  bool checked = true;                   // false: busy, locks that fail, or the drive failed to open or read it
  std::optional<FileInfo> info;          // the file as its open found it
};
// `opened`, where open, is the file at `path` opened already (the search's
// open): on a network drive an open is several round trips.
UserFileCheck check_user_file(Platform& platform, const std::string& path, File opened = {});

}  // namespace bk
