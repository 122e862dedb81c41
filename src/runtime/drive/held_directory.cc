/*
 * Opens a directory by entering its path one part at a time, each relative to the descriptor of
 * the part before, and keeps the last descriptor. A link on the way is refused with ELOOP unless
 * it passes the root check. A failed walk still gives a HeldDirectory, one with no descriptor but
 * with the error and the part that stopped it.
 */
#include "runtime/drive/held_directory.h"

#include <cerrno>

#include "runtime/text/paths.h"

namespace bk {
namespace {

// A link that only root could have made or could change: root's, in a
// directory that root owns and no one else may write.
bool only_root_could_plant(Platform& platform, int at, const std::string& name) {
  const std::optional<FileInfo> link = platform.info_at(at, name);
  const std::optional<FileInfo> directory = platform.info(at);
  return link && link->link && link->owner == 0 && directory && directory->owner == 0 &&
         (directory->permissions & 022) == 0;
}

}  // namespace

HeldDirectory HeldDirectory::open(Platform& platform, std::string path) {
  HeldDirectory held(platform, std::move(path));
  const std::string& whole = held.path_;
  const bool absolute = !whole.empty() && whole.front() == '/';
  OpenDirectory at(platform, absolute ? std::string("/") : std::string("."));
  if (!at.is_open()) {
    held.error_ = at.error();
    held.failed_part_ = absolute ? "/" : ".";
    return held;
  }
  std::size_t begin = 0;
  // "/srv//data" gives "", "srv", "", "data", and the empty parts are skipped. The last part sets
  // begin to size + 1, which ends the loop.
  while (begin <= whole.size()) {
    std::size_t end = whole.find('/', begin);
    if (end == std::string::npos) end = whole.size();
    const std::string part = whole.substr(begin, end - begin);
    begin = end + 1;
    if (part.empty() || part == ".") continue;
    if (at.enter(part)) continue;
    int error = at.error();
    // Either error may mean a link; `at` still holds the parent, as a failed step keeps its
    // descriptor.
    if (error == ENOTDIR || error == ELOOP) {
      const std::optional<FileInfo> found = platform.info_at(at.fd(), part);
      if (found && found->link) {
        if (only_root_could_plant(platform, at.fd(), part) && at.enter_through_link(part)) continue;
        error = ELOOP;
      }
    }
    held.error_ = error;
    held.failed_part_ = part;
    return held;
  }
  held.directory_ = std::move(at);
  return held;
}

HeldDirectory HeldDirectory::of_file(Platform& platform, const std::string& file_path) {
  return open(platform, split_path(file_path).directory);
}

std::string HeldDirectory::path_of(std::string_view name) const { return join_path(path_, name); }

}  // namespace bk
