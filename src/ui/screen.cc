/*
 * Everything is drawn into one grid of cells, and the terminal changes only when present sends
 * that grid and the cursor to it. read_key presents before it waits, so code that uses it draws
 * first and then asks for a key. A resize is absorbed inside read_key, which changes the grid's
 * size before it returns kResize. Positions worked out before a read_key may therefore be stale
 * after it.
 */
#include "ui/screen.h"

#include <cctype>
#include <string>

#include "ui/error_help.h"
#include "ui/help.h"
#include "ui/text_editing.h"

namespace bk {

Screen::Screen(Terminal& terminal, Platform& platform, MenuState& state)
    : terminal_(terminal), platform_(platform), state_(state), cells_(terminal.rows(), terminal.columns()) {}

void Screen::present() {
  // The listener may still write into the grid here, and what it writes goes out in the same
  // update.
  if (events_ != nullptr) events_->before_present(*this);
  terminal_.draw(cells_, cursor_);
}

Key Screen::read_key() {
  // After the input has ended nothing is drawn or read again, so a loop that waits for a key gets
  // kClosed at once and can end.
  if (closed_) return {KeyCode::kClosed, 0};
  present();
  const Key key = terminal_.read_key();
  if (key.code == KeyCode::kClosed) closed_ = true;
  if (key.code == KeyCode::kResize) {
    if (!wait_until_large_enough()) {
      closed_ = true;
      return {KeyCode::kClosed, 0};
    }
    // The order matters: the grid has its new size before the listener lays out the menus on it,
    // the raised layout number already bars older windows from being shown, and whatever lies over
    // the menus is drawn last.
    cells_.resize(terminal_.rows(), terminal_.columns());
    ++layout_;
    if (events_ != nullptr) events_->after_resize(*this);
    if (state_.redraw_after_resize) state_.redraw_after_resize();
  }
  return key;
}

bool Screen::wait_until_large_enough() {
  // The menus' grid keeps its size and what it shows meanwhile: nothing of
  // the menus is placed for a size they cannot use.
  while (terminal_.rows() < kMinRows || terminal_.columns() < kMinColumns) {
    // Built anew on each pass, as the size may have changed again. Both limits must be met: 100
    // columns by 20 rows stays in the loop, since 20 is below 24.
    CellBuffer notice(terminal_.rows(), terminal_.columns());
    notice.put(0, 0, "The terminal is " + std::to_string(terminal_.columns()) + "x" + std::to_string(terminal_.rows()),
               Attr::kHighlight);
    notice.put(1, 0, "Make it " + std::to_string(kMinColumns) + "x" + std::to_string(kMinRows) + " or larger",
               Attr::kHighlight);
    terminal_.draw(notice, {0, 0, false});
    if (terminal_.read_key().code == KeyCode::kClosed) return false;
  }
  return true;
}

std::unique_ptr<Window> Screen::open_window(int row, int column, int lines, int columns) {
  // The far edges may touch the screen's but not pass them: at 80 columns, a window at column 70
  // may be 10 wide, not 11.
  if (row < 0 || column < 0 || lines <= 0 || columns <= 0 || row + lines > rows() ||
      column + columns > this->columns()) {
    return nullptr;
  }
  auto window = std::make_unique<Window>();
  *window = {row, column, lines, columns, CellBuffer(lines, columns), layout_};
  return window;
}

// The layout is not compared here, so the copy belongs before the next read_key: a resize there
// could leave the rectangle outside the grid.
void Screen::copy_window(Window& window) {
  for (int r = 0; r < window.lines; ++r) {
    for (int c = 0; c < window.columns; ++c) {
      const Cell& cell = cells_.at(window.row + r, window.column + c);
      window.saved.put(r, c, std::string(1, cell.ch), cell.attr);
    }
  }
}

bool Screen::show_window(const Window& window) {
  if (window.layout != layout_) return false;
  for (int r = 0; r < window.lines && window.row + r < rows(); ++r) {
    for (int c = 0; c < window.columns && window.column + c < columns(); ++c) {
      const Cell& cell = window.saved.at(r, c);
      cells_.put(window.row + r, window.column + c, std::string(1, cell.ch), cell.attr);
    }
  }
  return true;
}

void Screen::clear_area(int row, int column, int lines, int columns) {
  for (int r = row; r < row + lines; ++r) cells_.fill(r, column, columns, ' ', Attr::kNormal);
}

void Screen::notice(std::string_view text) {
  cells_.clear_rows(message_row(), 1);
  cells_.put(message_row(), 0, text, Attr::kHighlight);
}

int Screen::show_message(int error) {
  notice(error_text(error));
  hide_cursor();
  state_.last_error = error;
  // Raised while the message shows: the status line offers the error's
  // help on the message's own screen, and only for an error that has help.
  state_.error_help_pending = !error_help_key(error).empty();
  const Key key = read_key();
  // The row is asked for again because a resize also ends the wait and moves the message row. The
  // flag then drops before the error help opens, so the help's own updates do not offer it again.
  cells_.clear_rows(message_row(), 1);
  state_.error_help_pending = false;
  if (key.code == KeyCode::kErrorHelp) show_error_help(*this);
  return -1;
}

void Screen::show_status(int number) {
  notice(message_text(number));
  // No key is read here, so without this call the text would stay in the grid unseen.
  present();
}

char Screen::ask_key(std::string_view text) {
  notice(text);
  set_cursor(message_row(), static_cast<int>(text.size()) + 1);
  Key key;
  do {
    key = read_key();
  } while (key.code == KeyCode::kResize);
  cells_.clear_rows(message_row(), 1);
  if (key.code == KeyCode::kClosed) return kNoKey;
  // The cast to unsigned char keeps toupper defined for bytes above 0x7F, which may be negative as
  // plain char.
  if (key.code == KeyCode::kChar) return static_cast<char>(std::toupper(static_cast<unsigned char>(key.ch)));
  if (key.code == KeyCode::kEnter) return '\n';
  return key.code == KeyCode::kEscape ? kEscapeKey : kOtherKey;
}

// The text and cursor live outside the loop, so they survive a resize or a look at the help. Enter
// on an empty field returns the same empty string as Esc or ended input. The box stays in the grid
// on return; what it covered is not put back here.
std::string Screen::input_dialog(std::string_view prompt, std::size_t max_length) {
  std::string typed;
  std::size_t cursor = 0;
  for (;;) {
    // Placed anew each time: a resize centres it on the new screen.
    const int width = std::min(columns(), static_cast<int>(prompt.size() + max_length) + 6);
    // With a prompt of 20 bytes and a maximum of 24 on a 24 by 80 screen, the width is 50, the
    // column 15 and the box covers rows 10 to 13.
    const int row = rows() / 2 - 2;
    const int column = (columns() - width) / 2;
    for (int r = 0; r < 4; ++r) cells_.fill(row + r, column, width, ' ', Attr::kBorder);
    cells_.fill(row, column, width, '-', Attr::kBorder);
    cells_.fill(row + 3, column, width, '-', Attr::kBorder);
    cells_.put(row + 1, column + 2, prompt, Attr::kHighlight);
    cells_.fill(row + 2, column + 2, static_cast<int>(max_length), ' ', Attr::kActiveField);
    cells_.put(row + 2, column + 2, std::string(typed.size(), '*'), Attr::kActiveField);
    set_cursor(row + 2, column + 2 + static_cast<int>(cursor));
    const Key key = read_key();
    bool changed = false;
    switch (key.code) {
      case KeyCode::kEnter: hide_cursor(); return typed;
      case KeyCode::kEscape:
      case KeyCode::kClosed: hide_cursor(); return {};
      case KeyCode::kInsert: state_.insert_mode = !state_.insert_mode; break;
      case KeyCode::kHelp: show_help(*this, kDialogHelpKey); break;
      default: edit_text({typed, cursor, max_length, state_.insert_mode}, key, &changed); break;
    }
  }
}

}  // namespace bk
