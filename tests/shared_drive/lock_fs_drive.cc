/*
 * Runs one client process per workstation over a single server directory, waiting for its mount
 * point to appear before starting the next. The first mount that fails ends the constructor with
 * the reason and the client's log kept as text, so a test reads failure() before it uses a
 * workstation. Teardown stops a client and then detaches its mount.
 */
#include "shared_drive/lock_fs_drive.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bk::test {

std::string LockFsDrive::unavailable() {
  const int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0) return "FUSE is not available here (/dev/fuse cannot be opened)";
  ::close(fd);
  if (geteuid() != 0 && ::access("/usr/bin/fusermount3", X_OK) != 0) return "FUSE mounts need root or fusermount3";
  return "";
}

LockFsDrive::LockFsDrive(const std::string& root, DriveLocks locks, int workstations, const std::string& control)
    : server_(root + "/server") {
  ::mkdir(server_.c_str(), 0775);
  const char* mode = locks == DriveLocks::kCarried ? "carry" : locks == DriveLocks::kLocal ? "local" : "fail";
  for (int i = 1; i <= workstations; ++i) {
    const std::string mount = root + "/ws" + std::to_string(i);
    ::mkdir(mount.c_str(), 0775);
    mounts_.push_back(mount);
    std::vector<std::string> command = {BK_LOCK_FS_PATH, mode, server_, mount};
    if (!control.empty()) command.push_back(control);
    // The mount path is already in mounts_ here, so both vectors stay in step and the destructor
    // can pair them by index after a failed mount.
    clients_.push_back(std::make_unique<Daemon>(command, mount + ".log"));
    if (!wait_while_running(*clients_.back(), [&] { return is_mount_point(mount); })) {
      failure_ = "mount at " + mount + " failed: " + clients_.back()->log();
      return;
    }
  }
}

LockFsDrive::~LockFsDrive() {
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    clients_[i]->stop();
    detach_mount(mounts_[i]);
  }
}

void detach_mount(const std::string& path) { (void)::umount2(path.c_str(), MNT_DETACH); }

}  // namespace bk::test
