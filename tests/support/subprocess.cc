/*
 * Starts a program by fork and execve, then collects its output and how it ended. The constructor
 * connects the child through three pipes or one pseudo-terminal. read_until, exits_within and
 * finish gather output through pump(), which appends to result_ and sets a descriptor to -1 once
 * its stream has ended. On a terminal in_ and err_ are the same descriptor, and the closing code
 * checks for that so it is closed once. exited_ marks a child already waited for, whose pid must
 * not be killed or waited for again.
 */
#include "support/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace bk::test {

ExecArrays::ExecArrays(const std::string& argv0, const std::vector<std::string>& args,
                       const std::vector<std::string>& environment) {
  argv.push_back(const_cast<char*>(argv0.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
}

namespace {

[[noreturn]] void exec_child(const ProcessOptions& options, const ExecArrays& arrays) {
  if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
  if (options.as_nobody && geteuid() == 0) {
    // The group has to change first, because once setuid has given up root setgid would be
    // refused.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
  }
  execve(options.program.c_str(), arrays.argv.data(), arrays.envp.data());
  _exit(127);
}

// An exit with 3 gives 3; death by SIGKILL, signal 9, gives 137.
int decode_status(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

}  // namespace

Child::Child(const ProcessOptions& options) {
  signal(SIGPIPE, SIG_IGN);  // a child that ended early must not end the test
  const ExecArrays arrays(options.argv0, options.args, options.environment);
  if (options.terminal) {
    int master = -1;
    struct winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) exec_child(options, arrays);
    // One descriptor serves both directions. Storing it in err_ while out_ stays -1 sends
    // everything shown to result_.err.
    in_ = master;
    err_ = master;
    return;
  }
  int in[2], out[2], err[2];
  // dup2 clears the close-on-exec flag on its copies, so the program keeps just 0, 1 and 2 of
  // these. If it also inherited the write end of its own input, it would never see end of file.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    exec_child(options, arrays);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
}

Child::~Child() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    int raw = 0;
    waitpid(pid_, &raw, 0);
  }
  if (in_ >= 0 && in_ != err_) ::close(in_);
  if (out_ >= 0) ::close(out_);
  if (err_ >= 0) ::close(err_);
}

void Child::write(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

void Child::close_input() {
  if (in_ >= 0 && in_ != err_) {
    ::close(in_);
    in_ = -1;
  } else if (in_ >= 0) {
    write("\x04");  // end of file at the start of a terminal line
  }
}

void Child::pump(int timeout_ms) {
  std::vector<pollfd> fds;
  if (out_ >= 0) fds.push_back({out_, POLLIN, 0});
  if (err_ >= 0) fds.push_back({err_, POLLIN, 0});
  if (fds.empty()) return;
  if (poll(fds.data(), fds.size(), timeout_ms) <= 0) return;
  for (auto& p : fds) {
    // A hangup can come without POLLIN, and the read that follows is what closes the descriptor
    // and lets finish() stop.
    if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
    std::string& sink = p.fd == out_ ? result_.out : result_.err;
    if (n > 0) {
      sink.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      // The other end is closed (a pseudo-terminal reports EIO).
      if (p.fd == out_) out_ = -1;
      if (p.fd == err_) {
        if (in_ == err_) in_ = -1;
        err_ = -1;
      }
      ::close(p.fd);
    }
  }
}

bool Child::read_until(const std::string& needle, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // The search covers all text since the start, so a needle shown earlier succeeds at once.
  while (result_.err.find(needle) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline || (out_ < 0 && err_ < 0)) return false;
    pump(20);
  }
  return true;
}

bool Child::exits_within(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
      exited_ = true;
      result_.status = decode_status(raw);
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pump(10);
  }
}

ProcessResult Child::finish() {
  close_input();
  while (out_ >= 0 || err_ >= 0) pump(100);
  // The wait comes after both streams have ended, since a child stuck on a full pipe would never
  // exit. If exits_within has reaped it, the status is already stored.
  if (!exited_) {
    int raw = 0;
    waitpid(pid_, &raw, 0);
    exited_ = true;
    result_.status = decode_status(raw);
  }
  return result_;
}

ProcessResult run_process(const ProcessOptions& options, const std::string& input) {
  Child child(options);
  child.write(input);
  return child.finish();
}

}  // namespace bk::test
