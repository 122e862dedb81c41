// A drive that fails in the middle of a call, on demand: one mount of the
// tests' file system that counts its operations of each kind and fails the
// one planned with the error planned, or carries it out and then answers
// with the error, or stops answering from it on, as a file server may.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shared_drive/fault_how.h"
#include "shared_drive/lock_fs_drive.h"

namespace bk::test {

struct DriveOperation {
  std::string kind;  // "read", "write", "rename", "flush" (a close), ...
  std::string path;  // as the drive names it, from its top ("/tarnwel3.ini")
};

class FaultDrive {
 public:
  // The server directory `root`/server, mounted at `root`/ws1.
  explicit FaultDrive(const std::string& root);

  const std::string& failure() const { return drive_->failure(); }
  const std::string& server() const { return drive_->server(); }
  const std::string& mount() const { return drive_->workstation(0); }

  // From now on, operation `index` of kind `kind` (counted from 0 from
  // now) goes wrong.
  void plan(const std::string& kind, long index, int error, FaultHow how);
  // From now on nothing goes wrong; the count starts again from 0.
  void heal();
  // The operations since the last plan or heal, in order.
  std::vector<DriveOperation> operations() const;

 private:
  void write_plan(const std::string& kind, long index, int error, int how);

  std::string control_;
  unsigned long long generation_ = 1;
  std::unique_ptr<LockFsDrive> drive_;
};

}  // namespace bk::test
