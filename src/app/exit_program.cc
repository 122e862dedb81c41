#include "app/exit_program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/console.h"

namespace bk {

ProgramState& program_state() {
  static ProgramState state;
  return state;
}

void exit_program(int status, std::string_view message) {
  ProgramState& state = program_state();
  if (state.screen_started) {
    if (!state.from_front_end && state.end_screen) state.end_screen();
    if (state.from_front_end && state.release_screen) state.release_screen();
  }
  if (status != 0 && !state.from_front_end && !message.empty()) {
    std::string text = state.program_name + ": ";
    text += message;
    text += "  Press <RETURN> to continue.\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    wait_for_key();
  }
  std::exit(status);
}

void finish_output() {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return;
  const int error = errno;
  exit_program(1, std::string("Error writing standard output: ") + std::strerror(error));
}

}  // namespace bk
