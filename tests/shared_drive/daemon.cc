/*
 * Forks a child that runs a server in a process group of its own, and ends that whole group later.
 * `pid_` is the state the methods share: positive while the child has not been reaped, -1 once
 * `running()` or `stop()` has reaped it, which makes further calls harmless.
 */
#include "shared_drive/daemon.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/subprocess.h"

namespace bk::test {
namespace {

// Polls every 5 ms and reaps the child when it has ended; a zero limit still checks once.
bool ended_within(int pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

}  // namespace

Daemon::Daemon(const std::vector<std::string>& argv, const std::string& log,
               const std::vector<std::string>& environment)
    : log_(log) {
  const std::vector<std::string> args(argv.begin() + 1, argv.end());
  // Built before the fork, so that the child need not allocate between fork and exec.
  const ExecArrays arrays(argv[0], args, environment);
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  pid_ = fork();
  if (pid_ == 0) {
    setpgid(0, 0);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    if (environment.empty()) {
      execv(arrays.argv[0], arrays.argv.data());
    } else {
      execve(arrays.argv[0], arrays.argv.data(), arrays.envp.data());
    }
    // Reached only when exec fails; `_exit` skips the exit handlers and stream buffers copied from
    // the test.
    _exit(127);
  }
  if (pid_ > 0) setpgid(pid_, pid_);  // so that it can be ended at once, whoever runs first
  if (out >= 0) ::close(out);
}

Daemon::~Daemon() { stop(); }

bool Daemon::running() {
  if (pid_ <= 0) return false;
  if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
    // The leader has ended, but processes it started may live on in its group.
    kill(-pid_, SIGKILL);
    pid_ = -1;
  }
  return pid_ > 0;
}

void Daemon::stop() {
  if (pid_ <= 0) return;
  kill(-pid_, SIGTERM);
  if (!ended_within(pid_, std::chrono::seconds(10))) {
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  kill(-pid_, SIGKILL);  // what the daemon started and left behind
  pid_ = -1;
}

std::string Daemon::log() const {
  std::ifstream in(log_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool wait_while_running(Daemon& daemon, const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    if (!daemon.running()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The condition may have come true during the last sleep.
  return condition();
}

bool is_mount_point(const std::string& path) {
  struct stat here {
  }, parent{};
  // A path that cannot be examined counts as no mount point; so does "/", its own parent.
  if (::stat(path.c_str(), &here) != 0 || ::stat((path + "/..").c_str(), &parent) != 0) return false;
  return here.st_dev != parent.st_dev;
}

}  // namespace bk::test
