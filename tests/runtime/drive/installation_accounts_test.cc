/*
 * Checks which directories the accounts behind a user file could write to and remove files from,
 * judged by owner, group and permission bits. The records are built in memory, and each row puts
 * one directory to both functions, with the same user file standing for the accounts.
 */
#include "runtime/drive/installation_accounts.h"

#include <gtest/gtest.h>

namespace bk {
namespace {

FileInfo owned(std::uint32_t owner, std::uint32_t group, std::uint32_t permissions) {
  FileInfo info;
  info.owner = owner;
  info.group = group;
  info.permissions = permissions;
  return info;
}

// The user file belongs to 1000 and the sharing group 50; root runs the job.
TEST(InstallationAccounts, WhereTheUserFilesOwnerOrGroupCouldWriteAndRemove) {
  const FileInfo user_file = owned(1000, 50, 0660);
  // Only the sticky row tells these two apart: under 01777 account 1000 may remove its own file
  // but not that of 2000. In the other rows removal follows the right to write the directory.
  const FileInfo theirs = owned(1000, 50, 0644), others = owned(2000, 60, 0644);
  const struct {
    const char* what;
    FileInfo directory;
    bool write;
    bool remove_theirs, remove_others;
  } cases[] = {
      {"the share, the group's to write", owned(0, 50, 02770), true, true, true},
      {"the owner's own directory", owned(1000, 1000, 0755), true, true, true},
      {"open to all", owned(0, 0, 0777), true, true, true},
      {"root's, 0700", owned(0, 0, 0700), false, false, false},
      {"another group's", owned(0, 60, 0770), false, false, false},
      {"the owner's, shut to writes", owned(1000, 50, 0555), false, false, false},
      {"another account's, owner-writable only", owned(2000, 50, 0755), false, false, false},
      {"sticky, open to all", owned(0, 0, 01777), true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(installation_may_write(c.directory, user_file), c.write);
    EXPECT_EQ(installation_may_remove(c.directory, theirs, user_file), c.remove_theirs);
    EXPECT_EQ(installation_may_remove(c.directory, others, user_file), c.remove_others);
  }
}

}  // namespace
}  // namespace bk
