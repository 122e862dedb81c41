// A terminal in memory: keys come from a script, and what was drawn can be
// read back as text and attributes. For headless tests and benchmarks.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/terminal/terminal.h"

namespace bk {

class MemoryTerminal : public Terminal {
 public:
  MemoryTerminal(int rows = 25, int columns = 80) : rows_(rows), columns_(columns), shown_(rows, columns) {}

  int rows() const override { return rows_; }
  int columns() const override { return columns_; }
  void draw(const CellBuffer& screen, const Cursor& cursor) override;
  // The next scripted key; kClosed once the script is used up.
  Key read_key() override;

  // Adds keys to the script: each character of `text` as typed.
  void type(const std::string& text);
  void press(KeyCode code, int times = 1);
  void press(Key key);
  // Runs `check` when the key before it is about to be read, that is, with
  // the screen as that key found it.
  void then(std::function<void()> check);
  // The size changes before the next key, which is kResize.
  void resize(int rows, int columns);
  // Steps (keys and checks) not reached yet: a flow that ended before its
  // script did skipped them.
  std::size_t unused_steps() const { return steps_.size(); }
  bool script_done() const { return steps_.empty(); }
  void clear_script() { steps_.clear(); }

  const CellBuffer& shown() const { return shown_; }
  std::string row(int r) const { return shown_.row_text(r); }
  const Cursor& cursor() const { return cursor_; }
  // Cells sent by the last draw, and rows that had any of them.
  int last_cells_drawn() const { return last_cells_; }
  int last_rows_drawn() const { return last_rows_; }
  int draws() const { return draws_; }

 private:
  struct Step {
    Key key;
    std::function<void()> check;
    int new_rows = 0;
    int new_columns = 0;
  };

  void add(Step step);

  int rows_;
  int columns_;
  CellBuffer shown_;
  Cursor cursor_;
  std::deque<Step> steps_;
  int last_cells_ = 0;
  int last_rows_ = 0;
  int draws_ = 0;
};

}  // namespace bk
