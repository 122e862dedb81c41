// A real SMB share for the tests: smbd in a network namespace of its own
// that has only the loopback interface, serving one directory, mounted
// once per workstation through smbnetfs (an SMB client in user space),
// each mount a client of its own inside that namespace.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shared_drive/daemon.h"

namespace bk::test {

class SambaShare {
 public:
  // Why the share cannot be made here, in one line; empty when it can.
  static std::string unavailable();

  // Serves `root`/server; `marker`, a file that must be there already, is
  // waited for through each mount.
  SambaShare(const std::string& root, int workstations, const std::string& marker);
  ~SambaShare();
  SambaShare(const SambaShare&) = delete;
  SambaShare& operator=(const SambaShare&) = delete;

  // Empty when the server runs and every workstation mounted the share.
  const std::string& failure() const { return failure_; }
  const std::string& server() const { return server_; }
  // The share as workstation `i` (from 0) sees it.
  const std::string& workstation(int i) const { return shares_[static_cast<std::size_t>(i)]; }

 private:
  std::string root_, server_;
  std::unique_ptr<Daemon> smbd_;
  std::vector<std::string> mounts_, shares_;
  std::vector<std::unique_ptr<Daemon>> clients_;
  std::string failure_;
};

}  // namespace bk::test
