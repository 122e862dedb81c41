// The user file of one run. Any workstation may write in the directory that
// holds it, so the file is never used through a symbolic link, and every
// open after the first checks that the name still leads to the file that
// the run opened first (the same device and inode): a file swapped in
// meanwhile is a user file that cannot be opened, and nothing is written
// to it.
#pragma once

#include <optional>
#include <string>

#include "runtime/drive/file.h"
#include "runtime/drive/platform.h"
#include "users/user_file_search.h"

namespace bk {

class UserFile {
 public:
  UserFile(Platform& platform, std::string path) : platform_(platform), path_(std::move(path)) {}
  // The file a search found, and opened where it could: that open is the
  // run's first.
  UserFile(Platform& platform, std::string path, File opened)
      : platform_(platform), path_(std::move(path)), first_(std::move(opened)) {}
  // The file a search found (its path set).
  UserFile(Platform& platform, UserFileSearch&& found)
      : UserFile(platform, found.path.value_or(""), std::move(found.opened)) {}
  UserFile(const UserFile&) = delete;
  UserFile& operator=(const UserFile&) = delete;

  Platform& platform() const { return platform_; }
  const std::string& path() const { return path_; }

  // The file, or a file that is not open (its error(): ELOOP for a link,
  // ESTALE for another file than the run's). The search's open, where it
  // made one, serves the first (it reads and writes).
  File open(OpenMode mode);

  // Takes back a file of the run's that its user is done with (no lock of
  // it held), for the next open to use instead of opening the file again:
  // on a network drive an open is several round trips. One opened for
  // reading only is closed.
  void give_back(File file);

  // The last open failed because the name leads through a link or to
  // another file than the run's: a swap that the menus report, where a
  // plain failure to open is silent.
  bool last_open_refused() const { return refused_; }

  // The file the run opened first; nothing before that.
  const std::optional<FileInfo>& identity() const { return identity_; }
  // What the search's open found the file to be, or the run's first open:
  // a look that costs no call. Nothing before either.
  const std::optional<FileInfo>& found() const { return first_.is_open() ? first_.opened() : identity_; }

  // The path as the trail names it (from the root, escaped), made once.
  const std::string& trail_path();

 private:
  Platform& platform_;
  std::string path_;
  File first_;  // an open not in use (the search's, or one given back), for reading and writing
  std::optional<FileInfo> identity_;
  std::string trail_path_;
  bool refused_ = false;
};

}  // namespace bk
