#include "users/user_file.h"

#include <cerrno>

namespace bk {

File UserFile::open(OpenMode mode) {
  // The file's identity comes with the open: one round trip fewer.
  FileInfo info;
  File file(platform_, platform_.open_and_stat(path_, mode, Links::kRefuse, info));
  refused_ = !file.is_open() && errno == ELOOP;
  if (!file.is_open()) return file;
  if (identity_ && !info.same_file(*identity_)) {
    (void)file.close();
    refused_ = true;
    errno = ESTALE;
    return file;
  }
  if (!identity_) identity_ = info;
  file.note_opened(info);
  return file;
}

}  // namespace bk
