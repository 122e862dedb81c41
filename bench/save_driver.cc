// Loads a spec library or a styles file and saves it once, as the editors'
// SAVE does, then prints the process's peak memory:
//   save_driver library PATH      (PATH relative to the current directory)
//   save_driver styles SPEC_DIRECTORY
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "runtime/drive/platform.h"
#include "specs/spec_library_visit.h"
#include "styles/styles_visit.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: save_driver library|styles PATH\n");
    return 2;
  }
  bool saved = false;
  auto report = [](int error) { std::fprintf(stderr, "error %d\n", error); };
  // The save alone, as the SAVE command does it, is timed in the process.
  std::chrono::steady_clock::time_point start, end;
  if (std::strcmp(argv[1], "library") == 0) {
    if (auto visit = bk::SpecLibraryVisit::open(bk::system_platform(), argv[2], report)) {
      start = std::chrono::steady_clock::now();
      saved = visit->save();
      end = std::chrono::steady_clock::now();
    }
  } else {
    if (auto visit = bk::StylesVisit::open(bk::system_platform(), argv[2], report)) {
      start = std::chrono::steady_clock::now();
      saved = visit->save();
      end = std::chrono::steady_clock::now();
    }
  }
  std::printf("save_us %.0f\n", std::chrono::duration<double, std::micro>(end - start).count());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak_rss_kib %ld\n", usage.ru_maxrss);
  return saved ? 0 : 1;
}
