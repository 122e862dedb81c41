// Where the user file of a run is: beside the program, in the current
// directory, or along PATH.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/drive/file.h"
#include "runtime/drive/platform.h"

namespace bk {

// What a search found.
struct UserFileSearch {
  // The user file found; nothing when none was, or the drive failed.
  std::optional<std::string> path;
  // The file, opened for reading and writing by the search: the run's first
  // open of it. Not open where the name is a link (looked through by the
  // search; refused, with its own words, where the file is used).
  File opened;
  // The first candidate that is there but that this account cannot read
  // and write.
  std::string passed_over;
  // A candidate the drive could not answer for (an error that is neither
  // "no such file" nor "not allowed"): the search ends there, since a file
  // further on may belong to another installation. Its error number.
  int read_error = 0;
  std::string unread;
};

// Looks for the user file beside the program (`program_name`'s directory),
// then in the current directory, then in each element of PATH from left to
// right. A candidate counts only when it may be both read and written.
UserFileSearch find_user_file(Platform& platform, std::string_view program_name);

// The line that tells of a passed-over file, before "Unable to find user
// file".
inline std::string passed_over_message(std::string_view path) {
  return std::string(path) + " is there but this account cannot read and write it";
}

}  // namespace bk
