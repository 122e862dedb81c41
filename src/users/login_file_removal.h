// Removing the file that a workstation named in a user's record when the
// user logs out. Any workstation can write a record, so the name is
// untrusted: it may only ever remove a workstation's own log-in file.
#pragma once

#include <optional>
#include <string>

#include "runtime/drive/platform.h"

namespace bk {

// The files a log-in file may never be.
struct InstallationFiles {
  std::string user_file_path;  // its directory is where log-in files lie
  std::optional<FileInfo> user_file;
  std::optional<FileInfo> spec_directory;  // nothing inside it, the help file with it, is removed
};

struct LoginFileRemoval {
  bool removed = false;
  // Why a file that is there was kept; empty when it was removed or when
  // there was nothing to remove.
  std::string kept_because;
};

// What the directory `path` is (through links); nothing when it is no
// directory or cannot be looked at.
std::optional<FileInfo> directory_info(Platform& platform, const std::string& path);

// Removes `login_file` only when it names a regular file, no part of its
// path is a symbolic link or "..", it lies inside the directory of the user
// file (a relative name counts from there), it is none of the
// installation's own kinds of file, and the installation's own accounts
// could remove it from its directory. The path is walked one directory at a time
// without following links, so a name swapped meanwhile cannot lead
// elsewhere.
LoginFileRemoval remove_login_file(Platform& platform, const InstallationFiles& installation,
                                   const std::string& login_file);

}  // namespace bk
