// The one way the program ends after it has started: the screen is put back,
// the reason is told on the console, and the process ends with a status.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace bk {

// How a failure ends the program. The jobs made for scripts tell a job
// that ran and found faults or refused the change (1) from one that could
// not run (2); the Parts' jobs and the menus end every failure with 1.
inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitFailed = 2;

struct ProgramState {
  std::string program_name;
  bool for_scripts = false;     // a job made for scripts runs: see exit_program
  bool from_front_end = false;  // started by the front end: no screen or console work on the way out
  bool screen_started = false;
  std::function<void()> end_screen;      // puts the terminal back; set while the screen runs
  std::function<void()> release_screen;  // only its modes, the picture stays (-frombk)
};

ProgramState& program_state();

// With status 0 nothing is printed. Otherwise, unless started from the front
// end, standard error gets "<program>: <message>  Press <RETURN> to
// continue.\n" and one character is read from standard input first; an
// empty message was said already, and nothing is printed or waited for.
// For a job made for scripts the message is one line, "<program>:
// <message>\n", and nothing is waited for; elsewhere kExitFailed ends
// with 1.
[[noreturn]] void exit_program(int status, std::string_view message = {});

// Writes `text` to standard output: through stdio, except that a large
// piece (a listing's) goes straight to the descriptor once what stdio
// holds is out, without being copied into its buffer.
void write_out(std::string_view text);

// Flushes standard output; when what was written could not all reach it (a
// full disk, a closed pipe or file) the program ends with status 1 and the
// system's words, so a script never takes a cut answer for a whole one.
void finish_output();

}  // namespace bk
