// Times two commands against each other, interleaved, as whole processes:
//   paired_runner RUNS STDIN_FILE -- COMMAND_A... -- COMMAND_B...
// Each pair runs A and B with standard input from STDIN_FILE and output to
// /dev/null, A first in even pairs and B first in odd ones; prints the
// medians of both and the median of the per-pair ratios A/B, which holds
// better than means on a shared machine. With PAIRED_BEFORE set, that shell
// command runs before every timed run, outside the timing (to put an input
// file back). A run that fails ends the measurement with status 1: a failed
// command is never timed as a success.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The status of `argv` run to its end, and how long it took in µs.
struct Run {
  int status;
  double micros;
};

Run run(char** argv, const char* input) {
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
  return {status, std::chrono::duration<double, std::micro>(end - start).count()};
}

// One timed run of `argv`, prepared first; the program ends if it failed.
double timed(char** argv, const char* input) {
  if (const char* before = std::getenv("PAIRED_BEFORE"); before != nullptr && *before != '\0') {
    if (std::system(before) != 0) {
      std::fprintf(stderr, "paired_runner: PAIRED_BEFORE failed: %s\n", before);
      std::exit(1);
    }
  }
  const Run r = run(argv, input);
  if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) {
    std::fprintf(stderr, "paired_runner: %s failed (status %d): not timed\n", argv[0],
                 WIFEXITED(r.status) ? WEXITSTATUS(r.status) : 128 + WTERMSIG(r.status));
    std::exit(1);
  }
  return r.micros;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int usage() {
  std::fprintf(stderr, "usage: paired_runner RUNS STDIN_FILE -- A... -- B...  (RUNS at least 1)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || std::strcmp(argv[3], "--") != 0) return usage();
  char* end = nullptr;
  const long runs = std::strtol(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0' || runs < 1 || runs > 100000) return usage();
  const char* input = argv[2];
  if (access(input, R_OK) != 0) {
    std::fprintf(stderr, "paired_runner: %s: %s\n", input, std::strerror(errno));
    return 2;
  }
  char** a = argv + 4;
  char** b = nullptr;
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      argv[i] = nullptr;
      b = argv + i + 1;
      break;
    }
  }
  if (*a == nullptr || b == nullptr || *b == nullptr) return usage();
  (void)timed(a, input);  // warm the caches
  (void)timed(b, input);
  std::vector<double> ta, tb, ratios;
  for (long i = 0; i < runs; ++i) {
    // Which runs first alternates, so neither gains from the other's caches.
    double time_a = 0, time_b = 0;
    if (i % 2 == 0) {
      time_a = timed(a, input);
      time_b = timed(b, input);
    } else {
      time_b = timed(b, input);
      time_a = timed(a, input);
    }
    ta.push_back(time_a);
    tb.push_back(time_b);
    ratios.push_back(time_a / time_b);
  }
  std::printf("%.0f %.0f %.3f\n", median(ta), median(tb), median(ratios));
  return 0;
}
