#include "runtime/console.h"

#include <termios.h>
#include <unistd.h>
#include <cstdio>

namespace bk {
namespace {

// Turns terminal echo off for its lifetime, when standard input is a terminal.
class EchoOff {
 public:
  EchoOff() {
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0) {
      termios quiet = saved_;
      quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
      quiet.c_lflag |= ECHONL;
      // Typed-ahead input is kept: only the echo changes.
      active_ = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
    }
  }
  ~EchoOff() {
    if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  termios saved_ = {};
  bool active_ = false;
};

}  // namespace

std::string read_password(std::string_view prompt) {
  // Echo goes off before the prompt shows, so nothing typed after it is echoed.
  EchoOff echo_off;
  std::fwrite(prompt.data(), 1, prompt.size(), stderr);
  std::fflush(stderr);
  // A bounded line: the rest of a longer one is read and dropped, and what
  // is kept is longer than any password, so it is refused as too long.
  std::string line;
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    if (line.size() <= kMaxConsoleLine) line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void wait_for_key() { (void)std::getchar(); }

}  // namespace bk
