// What the installation's own accounts could do in a directory. The user
// file's owner and group are those accounts: the workstations share it
// through the group. A record or the header may name any directory, so a
// job run by root creates or removes a file only where one of them could
// have done it, never where only root can.
#pragma once

#include "runtime/drive/platform.h"

namespace bk {

// `directory` grants write to the user file's group, to all, or to the
// user file's owner who owns it.
bool installation_may_write(const FileInfo& directory, const FileInfo& user_file);

// As installation_may_write; in a sticky directory, only a file that
// belongs to the user file's owner.
bool installation_may_remove(const FileInfo& directory, const FileInfo& file, const FileInfo& user_file);

}  // namespace bk
