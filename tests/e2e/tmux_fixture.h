// The built program in a real terminal: tmux runs it (at 80x25 unless
// told), keys are sent to it and the screen is read back.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "e2e/e2e_fixture.h"

namespace bk::test {

inline std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string command_output(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

inline std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class TmuxTest : public ProgramTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::system("command -v tmux >/dev/null"), 0) << "tmux is needed";
    static int tests = 0;  // a server per test: one that is going down may still answer
    socket_ = "bkadmin-test-" + std::to_string(getpid()) + "-" + std::to_string(++tests);
    ASSERT_EQ(mkdir(dir_.file("specs").c_str(), 0755), 0);
    std::filesystem::copy_file(HELP_FILE_PATH, dir_.file("specs/tarnweln.hlp"));
    write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, {{"super", "pw"}}));
  }
  void TearDown() override { tmux("kill-server"); }

  std::string tmux(const std::string& args) {
    return command_output("tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null");
  }
  // Starts the program in a new 80x25 session; afterwards the shell records
  // the terminal settings it left and then its exit status. Each file is
  // written under a temporary name and renamed, so a file that exists is
  // complete, and exit.txt exists only once stty.txt does.
  // `shell` runs first in the pane's shell.
  void start(const std::string& options, const std::string& size = "-x 80 -y 25", const std::string& env = "",
             const std::string& shell = "") {
    const std::string script = shell + "cd " + shell_quote(dir_.path()) + " && " + env + " " +
                               shell_quote(BKADMIN_PATH) + " " + options +
                               "; status=$?; stty -a > stty.new; mv stty.new stty.txt;"
                               " echo $status > exit.new; mv exit.new exit.txt; exec sleep 60";
    tmux("new-session -d " + size + " -s main " + shell_quote(script));
  }
  // The screen as rows, for checks of a place on it.
  std::string screen() { return tmux("capture-pane -p -t main"); }
  // The screen with wrapped lines joined, for finding a text that a long
  // line (a message after the program's full path) may have wrapped.
  std::string joined_screen() { return tmux("capture-pane -p -J -t main"); }
  std::string screen_row(int row) {
    std::stringstream lines(screen());
    std::string line;
    for (int i = 0; i <= row && std::getline(lines, line); ++i) {}
    return line;
  }
  bool wait_for(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool wait_for_text(const std::string& text) {
    return wait_for([&] { return joined_screen().find(text) != std::string::npos; });
  }
  void keys(const std::string& keys) { tmux("send-keys -t main " + keys); }
  // Sends `keys`, then waits for `text` to show; false when it never did.
  [[nodiscard]] bool step(const std::string& keys_sent, const std::string& text) {
    keys(keys_sent);
    return wait_for_text(text);
  }
  // Leaves USER NAMES, which writes its changes, and quits the program:
  // its exit status, or why it did not get that far.
  std::string leave_user_names_and_quit() {
    keys("Escape");
    if (!wait_for([&] { return screen().find("USERNAMES") == std::string::npos; })) {
      return "USER NAMES stayed:\n" + screen();
    }
    keys("q Enter");
    return exit_status();
  }
  // Ends the session and its server, for the next start of the same test:
  // a server of its own for it, as a new session could reach one that is
  // still going down.
  void end_session() {
    tmux("kill-server");
    socket_ += "x";
    std::filesystem::remove(dir_.file("exit.txt"));
    std::filesystem::remove(dir_.file("stty.txt"));
  }
  // The program's exit status once the shell has recorded it (and, before
  // it, the terminal settings).
  std::string exit_status() {
    wait_for([&] { return std::filesystem::exists(dir_.file("exit.txt")); });
    return file_text(dir_.file("exit.txt"));
  }
  // The settings of the pane's terminal now, as another process sees them.
  std::string pane_settings() {
    std::string tty = tmux("display -p -t main '#{pane_tty}'");
    tty = tty.substr(0, tty.find('\n'));
    return command_output("stty -a -F " + shell_quote(tty));
  }
  std::string pane_shell() {
    const std::string pid = tmux("display -p -t main '#{pane_pid}'");
    return pid.substr(0, pid.find('\n'));
  }
  std::string terminal_settings() {
    exit_status();
    return file_text(dir_.file("stty.txt"));
  }

  std::string socket_;
};

}  // namespace bk::test
