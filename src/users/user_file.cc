/*
 * Hands out the run's user file, from a kept open where there is one and otherwise by its path,
 * and holds later opens to the identity that the first one recorded.
 */
#include "users/user_file.h"

#include "runtime/drive/change_trail.h"

#include <cerrno>

namespace bk {

File UserFile::open(OpenMode mode) {
  // `mode` is not looked at when a kept file is used.
  File file = first_.is_open() ? std::move(first_) : File::open(platform_, path_, mode, Links::kRefuse);
  refused_ = !file.is_open() && file.error() == ELOOP;
  if (!file.is_open()) return file;
  const FileInfo& info = *file.opened();
  if (identity_ && !info.same_file(*identity_)) {
    refused_ = true;
    return File::failed(ESTALE);
  }
  if (!identity_) identity_ = info;
  return file;
}

void UserFile::give_back(File file) {
  if (file.is_open() && file.writable() && !first_.is_open()) first_ = std::move(file);
}

const std::string& UserFile::trail_path() {
  if (trail_path_.empty()) trail_path_ = bk::trail_path(platform_, path_);
  return trail_path_;
}

}  // namespace bk
