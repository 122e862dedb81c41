// The mount table as /proc/self/mountinfo gives it: which mounts keep
// their locks on this machine, or carry none, so that -verify can say so.
#include "runtime/drive/mount_check.h"

#include <gtest/gtest.h>

#include "support/faulty_platform.h"
#include "support/temp_dir.h"

namespace bk::test {
namespace {

// The optional fields before the lone dash vary in number, from none to "master:2
// propagate_from:1", so type and options must be found from the dash and not by counting. For nfs
// and cifs the options decide: local_lock=posix warns, local_lock=none does not. The fuse rows
// warn without any lock option.
TEST(MountCheck, MountsThatKeepLocksLocalOrCarryNone) {
  const struct {
    const char* line;
    std::string warning;  // empty: none
  } cases[] = {
      {"40 28 0:50 / /srv/a rw,relatime shared:30 - nfs4 srv:/a rw,vers=4.2,local_lock=all,addr=10.0.0.1",
       "the mount /srv/a (nfs4, local_lock=all) keeps its locks on this machine: other workstations do not see them"},
      {"40 28 0:50 / /srv/b rw - nfs srv:/b rw,vers=3,nolock,proto=tcp",
       "the mount /srv/b (nfs, nolock) keeps its locks on this machine: other workstations do not see them"},
      {"40 28 0:50 / /srv/c rw - nfs4 srv:/c rw,vers=4.1,local_lock=posix",
       "the mount /srv/c (nfs4, local_lock=posix) keeps its locks on this machine: other workstations do not see "
       "them"},
      {"40 28 0:50 / /srv/d rw master:2 propagate_from:1 - cifs //srv/d rw,vers=3.0,nobrl",
       "the mount /srv/d (cifs, nobrl) keeps its locks on this machine: other workstations do not see them"},
      {"40 28 0:50 / /srv/e rw,nosuid - fuse.smbnetfs smbnetfs rw,user_id=0",
       "the mount /srv/e (fuse.smbnetfs) carries no locks to the server: other workstations do not see them"},
      {"40 28 0:50 / /srv/f rw - fuse.sshfs u@h:/f rw",
       "the mount /srv/f (fuse.sshfs) carries no locks to the server: other workstations do not see them"},
      {"40 28 0:50 / /srv/g rw - nfs4 srv:/g rw,vers=4.2,local_lock=none", ""},
      {"40 28 0:50 / /srv/h rw - cifs //srv/h rw,vers=3.0", ""},
      {"40 28 0:50 / /srv/i rw,relatime - ext4 /dev/sda1 rw", ""},
      {"40 28 0:51 / /srv/j rw - nfs srv:/j rw,nolock", ""},  // another device
      // The table's octal escapes stand for the path's own blank and tab.
      {"40 28 0:50 / /srv/the\\040share\\011x rw - fuse.sshfs u@h:/k rw",
       "the mount /srv/the share\\tx (fuse.sshfs) carries no locks to the server: other workstations do not see them"},
      {"garbage", ""},
  };
  for (const auto& c : cases) {
    // The /proc line in front is device 0:21, so the lookup has to pass over a mount that does not
    // match before it reaches the row's own.
    const std::string table = std::string("22 28 0:21 / /proc rw - proc proc rw\n") + c.line + "\n";
    // The numbers 0 and 50 are the device's major and minor. The row at 0:51 therefore gives no
    // warning despite its nolock. value_or makes an unset result equal to the empty text, and a
    // line that cannot be parsed ends the same way.
    EXPECT_EQ(lock_warning_for_mount(table, 0, 50).value_or(""), c.warning) << c.line;
  }
}

// A missing file gives nullopt just as a file on a harmless mount does, so a caller cannot take
// the lack of a warning as proof that the file exists.
TEST(MountCheck, TheMountOfAFileOnALocalDiskIsFine) {
  TempDir dir;
  write_bytes(dir.file("f"), {1});
  FaultyPlatform platform;
  EXPECT_EQ(mount_lock_warning(platform, dir.file("f")), std::nullopt);
  EXPECT_EQ(mount_lock_warning(platform, dir.file("missing")), std::nullopt);
}

}  // namespace
}  // namespace bk::test
