/*
 * open() pins the first file it gets in identity_; a failed or refused open leaves that pin alone.
 */
#include "users/user_file.h"

#include <cerrno>

namespace bk {

File UserFile::open(OpenMode mode) {
  File file = File::open(platform_, path_, mode, Links::kRefuse);
  refused_ = !file.is_open() && errno == ELOOP;
  if (!file.is_open()) return file;
  const FileInfo& info = *file.opened();
  if (identity_ && !info.same_file(*identity_)) {
    (void)file.close();
    refused_ = true;
    // Set after the close, which may change errno itself.
    errno = ESTALE;
    return file;
  }
  if (!identity_) identity_ = info;
  return file;
}

}  // namespace bk
