// The directory a data file lives in, held open by its descriptor from a
// visit's start to its end: the file is opened, and every name of its saves
// (the lock, the copy, the backup, the hold) is made, looked at, renamed and
// removed through that one descriptor, so that a directory swapped for a
// link meanwhile leads no save anywhere else.
//
// Any workstation may rewrite the header's tntdir, and any account of the
// sharing group may put a link where it may write. So the directory is
// walked one part at a time from the root (or the current directory), and
// a symbolic link is followed only where no account but root could have put
// it: in a directory that root owns and alone may write (/srv linked to
// /data/srv, say).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/drive/open_directory.h"
#include "runtime/drive/platform.h"

namespace bk {

class HeldDirectory {
 public:
  // `path` walked as above; empty is the current directory. Not open (see
  // error()) when a part is missing, no directory, a link refused or
  // cannot be read.
  static HeldDirectory open(Platform& platform, std::string path);
  // The directory of the file `file_path` names.
  static HeldDirectory of_file(Platform& platform, const std::string& file_path);

  bool is_open() const { return directory_.is_open(); }
  int fd() const { return directory_.fd(); }
  // Why it could not be opened: errno of the part that failed, ELOOP for a
  // link that could have been put there by another account than root.
  int error() const { return error_; }
  // The part of the path that could not be entered.
  const std::string& failed_part() const { return failed_part_; }
  // As given: the directory as messages and the trail name it.
  const std::string& path() const { return path_; }
  // `name` inside it, as messages and the trail name it.
  std::string path_of(std::string_view name) const;
  Platform& platform() const { return *platform_; }
  std::optional<FileInfo> info() const { return directory_.info(); }

 private:
  HeldDirectory(Platform& platform, std::string path)
      : platform_(&platform), directory_(platform, -1), path_(std::move(path)) {}

  Platform* platform_;
  OpenDirectory directory_;
  std::string path_;
  int error_ = 0;
  std::string failed_part_;
};

}  // namespace bk
