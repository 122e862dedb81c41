#include "runtime/terminal/console.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace bk {
namespace {

// The terminal's modes to put back, and the quiet ones, for the signal
// handlers: a password prompt must never leave the terminal without echo.
termios g_saved = {};
termios g_quiet = {};
volatile sig_atomic_t g_echo_off = 0;

// Ctrl-C, a hang-up or a termination: the modes go back, then the signal
// does what it would have done.
void put_back_and_end(int signal_number) {
  if (g_echo_off) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// Ctrl-Z: the modes go back while the program is stopped, and echo goes off
// again when it continues.
void stop_with_echo(int) {
  const int saved_errno = errno;
  if (g_echo_off) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);  // stopped here until continued
  struct sigaction again = {};
  again.sa_handler = stop_with_echo;
  again.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &again, nullptr);
  if (g_echo_off) tcsetattr(STDIN_FILENO, TCSANOW, &g_quiet);
  errno = saved_errno;
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Turns terminal echo off for its lifetime, when standard input is a
// terminal, with the signals that end or stop the program putting the
// modes back first.
bool g_no_answer = false;  // the input ended before the last answer's first character

class EchoOff {
 public:
  EchoOff() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &g_saved) != 0) return;
    g_quiet = g_saved;
    g_quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    g_quiet.c_lflag |= ECHONL;
    struct sigaction handler = {};
    handler.sa_flags = SA_RESTART;
    handler.sa_handler = put_back_and_end;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &handler, &previous_[i]);
    handler.sa_handler = stop_with_echo;
    sigaction(SIGTSTP, &handler, &previous_stop_);
    // Typed-ahead input is kept: only the echo changes.
    active_ = tcsetattr(STDIN_FILENO, TCSANOW, &g_quiet) == 0;
    g_echo_off = active_ ? 1 : 0;
    handlers_ = true;
  }
  ~EchoOff() {
    if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
    g_echo_off = 0;
    if (!handlers_) return;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &previous_[i], nullptr);
    sigaction(SIGTSTP, &previous_stop_, nullptr);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  bool active_ = false;
  bool handlers_ = false;
  std::array<struct sigaction, std::size(kEndingSignals)> previous_ = {};
  struct sigaction previous_stop_ = {};
};

}  // namespace

std::string read_password(std::string_view prompt) {
  // Echo goes off before the prompt shows, so nothing typed after it is echoed.
  EchoOff echo_off;
  if (!prompt.empty()) {
    std::fwrite(prompt.data(), 1, prompt.size(), stderr);
    std::fflush(stderr);
  }
  // A bounded line: the rest of a longer one is read and dropped, and what
  // is kept is longer than any password, so it is refused as too long.
  std::string line;
  int c = std::getchar();
  for (; c != EOF && c != '\n'; c = std::getchar()) {
    if (line.size() <= kMaxConsoleLine) line += static_cast<char>(c);
  }
  g_no_answer = c == EOF && line.empty();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool input_ended_before_answer() { return g_no_answer; }

std::optional<std::string> read_rest_of_input(bool quiet) {
  std::optional<EchoOff> echo_off;
  if (quiet) echo_off.emplace();
  std::string text;
  std::vector<char> buffer(std::size_t{64} * 1024);
  for (;;) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), stdin);
    text.append(buffer.data(), n);
    if (n < buffer.size()) break;
  }
  if (std::ferror(stdin) != 0) return std::nullopt;
  return text;
}

bool input_is_terminal() { return isatty(STDIN_FILENO) == 1; }

void wait_for_key() { (void)std::getchar(); }

}  // namespace bk
