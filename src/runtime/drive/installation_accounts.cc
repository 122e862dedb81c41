/*
 * Decides from permission bits, owner and group alone whether the user file's accounts could write
 * or remove in a directory.
 */
#include "runtime/drive/installation_accounts.h"

namespace bk {
namespace {

constexpr std::uint32_t kOwnerWrite = 0200, kGroupWrite = 0020, kOthersWrite = 0002, kSticky = 01000;

}  // namespace

bool installation_may_write(const FileInfo& directory, const FileInfo& user_file) {
  const std::uint32_t bits = directory.permissions;
  // One grant is enough: mode 0775 with the user file's group passes, whoever owns the directory.
  return (bits & kOthersWrite) != 0 || ((bits & kGroupWrite) != 0 && directory.group == user_file.group) ||
         ((bits & kOwnerWrite) != 0 && directory.owner == user_file.owner);
}

bool installation_may_remove(const FileInfo& directory, const FileInfo& file, const FileInfo& user_file) {
  if (!installation_may_write(directory, user_file)) return false;
  return (directory.permissions & kSticky) == 0 || file.owner == user_file.owner;
}

}  // namespace bk
