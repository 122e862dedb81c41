/*
 * Ends the process by one path and sends standard output by two routes, buffered or direct.
 * exit_program reads the shared ProgramState, so its flags and callbacks must be set before a
 * failure. write_out only remembers a failed direct write; finish_output must follow the last
 * piece, or that failure goes unreported.
 */
#include "app/exit_program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "runtime/terminal/console.h"

namespace bk {

ProgramState& program_state() {
  static ProgramState state;
  return state;
}

void exit_program(int status, std::string_view message) {
  ProgramState& state = program_state();
  // The terminal is put back before the message is written, so the words land on the restored
  // screen.
  if (state.screen_started) {
    if (!state.from_front_end && state.end_screen) state.end_screen();
    if (state.from_front_end && state.release_screen) state.release_screen();
  }
  if (!state.for_scripts && status > kExitRefused) status = kExitRefused;
  if (status != kExitDone && !state.from_front_end && !message.empty()) {
    std::string text = state.program_name + ": ";
    if (state.for_scripts) {
      while (!message.empty() && message.back() == '\n') message.remove_suffix(1);
      text += message;
      text += '\n';
    } else {
      text += message;
      text += "  Press <RETURN> to continue.\n";
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    if (!state.for_scripts) wait_for_key();
  }
  std::exit(status);
}

namespace {

// A piece of 16383 bytes is buffered; one of 16384 goes direct.
constexpr std::size_t kWrittenDirectly = std::size_t{16} * 1024;
int direct_write_error = 0;  // the first failure of a direct write

}  // namespace

void write_out(std::string_view text) {
  if (text.size() < kWrittenDirectly) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return;
  }
  // Flushing first keeps earlier buffered text ahead of this piece.
  if (direct_write_error != 0 || std::fflush(stdout) != 0) return;  // finish_output tells
  while (!text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    // A zero return sets no errno, so EIO stands in.
    if (written <= 0) {
      direct_write_error = written < 0 ? errno : EIO;
      return;
    }
    // A write may take only part; the loop sends the rest.
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void finish_output() {
  if (direct_write_error == 0 && std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return;
  const int error = direct_write_error != 0 ? direct_write_error : errno;
  exit_program(kExitFailed, std::string("Error writing standard output: ") + std::strerror(error));
}

}  // namespace bk
