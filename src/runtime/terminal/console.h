// The plain console: standard input and standard error, used before the
// screen starts and after it has ended.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bk {

// The most characters of a console line that are kept.
inline constexpr std::size_t kMaxConsoleLine = 4096;

// Writes `prompt` (if any) to standard error and reads one line from standard input,
// with echo off when standard input is a terminal. The line end is not part
// of the answer; end of file gives what was read so far (often empty).
std::string read_password(std::string_view prompt);

// Whether the input ended before the last answer's first character: no
// answer was given. Input that ends after some characters is that answer,
// as a password file written without a final line end holds one.
bool input_ended_before_answer();

// The rest of standard input after the answers read, to its end: a batch
// of lines. Echo is off while it is typed when standard input is a
// terminal and `quiet` (the lines hold passwords). Nothing when the input
// cannot be read.
std::optional<std::string> read_rest_of_input(bool quiet);

// Whether standard input is a terminal: a script's answers come through a
// pipe or a file, and nobody reads a prompt there.
bool input_is_terminal();

// Waits for one character on standard input; returns at once at end of file.
void wait_for_key();

}  // namespace bk
