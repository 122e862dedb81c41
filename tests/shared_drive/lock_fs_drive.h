// The shared drive as the tests make it: one server directory, mounted
// once per workstation through the test file system (bk_lock_fs), each
// mount with a client of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shared_drive/daemon.h"

namespace bk::test {

// How the workstations' clients treat record locks.
enum class DriveLocks {
  kCarried,  // taken at the server: one workstation's lock holds off the others
  kLocal,    // kept by each client to itself, as with server locking turned off
  kFailing,  // every lock call fails with ENOLCK
};

class LockFsDrive {
 public:
  // Why FUSE mounts cannot be made here, in one line; empty when they can.
  static std::string unavailable();

  // The server directory `root`/server, mounted at `root`/ws1 and so on;
  // with `control`, each mount fails on demand as that file plans (see
  // fault_drive.h).
  LockFsDrive(const std::string& root, DriveLocks locks, int workstations, const std::string& control = {});
  ~LockFsDrive();
  LockFsDrive(const LockFsDrive&) = delete;
  LockFsDrive& operator=(const LockFsDrive&) = delete;

  // Empty when every workstation mounted; else what went wrong.
  const std::string& failure() const { return failure_; }
  const std::string& server() const { return server_; }
  // The drive as workstation `i` (from 0) sees it.
  const std::string& workstation(int i) const { return mounts_[static_cast<std::size_t>(i)]; }

 private:
  std::string server_;
  std::vector<std::string> mounts_;
  std::vector<std::unique_ptr<Daemon>> clients_;
  std::string failure_;
};

// Unmounts `path` if anything is still mounted there (a client that had
// to be killed leaves its mount behind).
void detach_mount(const std::string& path);

}  // namespace bk::test
