// Times two commands against each other, interleaved, as whole processes:
//   paired_runner RUNS STDIN_FILE -- COMMAND_A... -- COMMAND_B...
// Each run starts A then B with standard input from STDIN_FILE and output
// to /dev/null; prints the medians of both and the median of the per-pair
// ratios A/B, which holds better than means on a shared machine.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

double run_once(char** argv, const char* input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ) != 0) {
    std::perror(argv[0]);
    std::exit(2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  return std::chrono::duration<double, std::micro>(end - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || std::strcmp(argv[3], "--") != 0) {
    std::fprintf(stderr, "usage: paired_runner RUNS STDIN_FILE -- A... -- B...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const char* input = argv[2];
  char** a = argv + 4;
  char** b = nullptr;
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      argv[i] = nullptr;
      b = argv + i + 1;
      break;
    }
  }
  if (b == nullptr || *b == nullptr) return 2;
  run_once(a, input);  // warm the caches
  run_once(b, input);
  std::vector<double> ta, tb, ratios;
  for (int i = 0; i < runs; ++i) {
    ta.push_back(run_once(a, input));
    tb.push_back(run_once(b, input));
    ratios.push_back(ta.back() / tb.back());
  }
  std::printf("%.0f %.0f %.3f\n", median(ta), median(tb), median(ratios));
  return 0;
}
