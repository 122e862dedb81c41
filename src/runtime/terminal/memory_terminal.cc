#include "runtime/terminal/memory_terminal.h"

namespace bk {

void MemoryTerminal::draw(const CellBuffer& screen, const Cursor& cursor) {
  if (shown_.rows() != screen.rows() || shown_.columns() != screen.columns()) {
    shown_.resize(screen.rows(), screen.columns());
  }
  last_cells_ = 0;
  last_rows_ = 0;
  for (int r = 0; r < screen.rows(); ++r) {
    bool row_changed = false;
    for (int c = 0; c < screen.columns(); ++c) {
      if (shown_.at(r, c) == screen.at(r, c)) continue;
      shown_.put(r, c, std::string(1, screen.at(r, c).ch), screen.at(r, c).attr);
      ++last_cells_;
      row_changed = true;
    }
    if (row_changed) ++last_rows_;
  }
  cursor_ = cursor;
  ++draws_;
}

Key MemoryTerminal::read_key() {
  while (!steps_.empty()) {
    Step step = std::move(steps_.front());
    steps_.pop_front();
    if (step.check) {
      step.check();
      continue;
    }
    if (step.new_rows > 0) {
      rows_ = step.new_rows;
      columns_ = step.new_columns;
    }
    return step.key;
  }
  return {KeyCode::kClosed, 0};
}

void MemoryTerminal::add(Step step) { steps_.push_back(std::move(step)); }

void MemoryTerminal::type(const std::string& text) {
  for (char c : text) add({Key::character(c), nullptr});
}

void MemoryTerminal::press(KeyCode code, int times) {
  for (int i = 0; i < times; ++i) add({{code, 0}, nullptr});
}

void MemoryTerminal::press(Key key) { add({key, nullptr}); }

void MemoryTerminal::then(std::function<void()> check) { add({{}, std::move(check)}); }

void MemoryTerminal::resize(int rows, int columns) { add({{KeyCode::kResize, 0}, nullptr, rows, columns}); }

}  // namespace bk
