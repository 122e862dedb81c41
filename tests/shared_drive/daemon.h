// A server process a test starts (a file system, an SMB server): ended by
// its process id when the object goes, also when the test fails.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bk::test {

class Daemon {
 public:
  // Runs `argv` with its output in `log`, in a process group of its own,
  // with `environment` (NAME=value) or else the test's own.
  Daemon(const std::vector<std::string>& argv, const std::string& log,
         const std::vector<std::string>& environment = {});
  ~Daemon();
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;

  int pid() const { return pid_; }
  bool running();
  // Ends it and every process it started: SIGTERM to its process group,
  // then SIGKILL when it does not end within seconds.
  void stop();
  // What it wrote so far.
  std::string log() const;

 private:
  int pid_ = -1;
  std::string log_;
};

// Waits until `condition` holds, while `daemon` runs, up to 30 seconds.
bool wait_while_running(Daemon& daemon, const std::function<bool()>& condition);

// True when `path` is the root of a mount (its device differs from its parent's).
bool is_mount_point(const std::string& path);

}  // namespace bk::test
