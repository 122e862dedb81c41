// Times the program as a user sees it: run on a pseudo-terminal of 80x25,
// each step sends keys and waits until a text shows on the screen, and the
// time from the keys to the text is printed, one line per step:
//   pty_timer PROGRAM [ARG...] -- KEYS TEXT [KEYS TEXT]...
// KEYS may hold \r, \e and \xHH; an empty KEYS sends nothing (the first
// step: from the start to the first screen). The program's own output
// only counts after the keys were sent. After the last step the terminal
// is closed, which ends the program.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'r') {
      out += '\r';
    } else if (c == 'e') {
      out += '\x1b';
    } else if (c == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int split = 1;
  while (split < argc && std::string(argv[split]) != "--") ++split;
  if (split == 1 || split == argc || (argc - split - 1) % 2 != 0) {
    std::fprintf(stderr, "usage: pty_timer PROGRAM [ARG...] -- KEYS TEXT [KEYS TEXT]...\n");
    return 2;
  }
  std::vector<char*> program(argv + 1, argv + split);
  program.push_back(nullptr);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return 1;
  if (pid == 0) {
    setenv("TERM", "xterm", 1);
    execv(program[0], program.data());
    _exit(127);
  }
  std::string seen;
  for (int i = split + 1; i + 1 < argc; i += 2) {
    const std::string keys = unescape(argv[i]);
    const std::string text = argv[i + 1];
    seen.clear();
    const auto start = std::chrono::steady_clock::now();
    if (!keys.empty() && write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return 1;
    while (seen.find(text) == std::string::npos) {
      pollfd ready{master, POLLIN, 0};
      if (poll(&ready, 1, 20000) <= 0) {
        std::fprintf(stderr, "pty_timer: \"%s\" never showed\n", text.c_str());
        return 1;
      }
      char buffer[65536];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) return 1;
      seen.append(buffer, static_cast<std::size_t>(n));
    }
    const double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.0f\n", micros);
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  return 0;
}
