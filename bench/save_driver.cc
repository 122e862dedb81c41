// Loads a spec library or a styles file and saves it once, as the editors'
// SAVE does, then prints the process's peak memory:
//   save_driver library PATH      (PATH relative to the current directory)
//   save_driver styles SPEC_DIRECTORY
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

#include "runtime/platform.h"
#include "specs/spec_library_editor.h"
#include "styles/run_styles.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: save_driver library|styles PATH\n");
    return 2;
  }
  int result = -1;
  auto report = [](int error) { std::fprintf(stderr, "error %d\n", error); };
  if (std::strcmp(argv[1], "library") == 0) {
    bk::edit_spec_library(bk::system_platform(), argv[2], report,
                          [&](bk::SpecLibraryEditor& editor) { result = editor.save_spec_library(); });
  } else {
    bk::run_styles(bk::system_platform(), argv[2], false,
                   {report, nullptr, [&](bk::StylesVisit& visit) { result = visit.save_styles(); }});
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak_rss_kib %ld\n", usage.ru_maxrss);
  return result == 0 ? 0 : 1;
}
