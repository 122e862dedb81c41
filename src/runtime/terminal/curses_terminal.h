// The real terminal, driven through ncurses: terminfo, key decoding, output
// of only what changed, colours. The only code that touches curses.
#pragma once

#include <memory>

#include "runtime/terminal/terminal.h"

namespace bk {

// The colour sets of -c. Without -c, NO_COLOR set and not empty in the
// environment means monochrome.
enum class ColourSet { kStandard = 0, kMonochrome = 1, kBlue = 2 };

class CursesTerminal : public Terminal {
 public:
  // Starts curses on standard input and output; null, with the reason in
  // `why`, when they are no terminal, the terminal cannot be started, it is
  // smaller than `min_rows` x `min_columns`, or its type cannot place the
  // cursor.
  static std::unique_ptr<CursesTerminal> start(int min_rows, int min_columns, std::string& why);
  ~CursesTerminal() override;

  // `chosen`: the set was given on the command line, which wins over NO_COLOR.
  void set_colours(ColourSet set, bool chosen);
  int rows() const override;
  int columns() const override;
  void draw(const CellBuffer& screen, const Cursor& cursor) override;
  Key read_key() override;
  // Puts the terminal back as it was before start; safe to call twice.
  void end();
  // Puts the terminal's modes back as they were at start (echo, line
  // input, newline translation, keypad, cursor) but leaves the picture on
  // the screen: for a program started by the front end.
  void release();

 private:
  CursesTerminal() = default;
  struct State;
  std::unique_ptr<State> state_;
};

// SIGINT, SIGTERM and SIGHUP make read_key return kClosed instead of ending
// the process at once, so the program can put the terminal back first.
void catch_termination_signals();

}  // namespace bk
