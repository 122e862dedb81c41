#include "app/status_line.h"

namespace bk {

void StatusLine::draw(Screen& screen) {
  if (!status_window_) {
    status_window_ = screen.open_window(screen.status_row(), 0, 1, screen.columns());
    // A fresh status window starts blank, which is what last_insert_shown_
    // (off) says is shown.
    if (status_window_) screen.clear_area(status_window_->row, 0, 1, status_window_->columns);
  }
  if (status_window_) {
    const int row = status_window_->row;
    if (insert_shown(screen) != last_insert_shown_) {
      draw_insert_indicator(screen);
      last_insert_shown_ = insert_shown(screen);
    }
    if (screen.state().error_help_pending) {
      screen.cells().put(row, kHintColumn, kErrorHelpHint, Attr::kHighlight);
      screen.state().error_help_pending = false;
      error_hint_shown_ = true;
    } else if (error_hint_shown_) {
      screen.cells().put(row, kHintColumn, kHelpHint, Attr::kNormal);
      error_hint_shown_ = false;
    }
  }
}

void StatusLine::draw_insert_indicator(Screen& screen) {
  // Three columns either way, so each state overwrites the other.
  screen.cells().put(status_window_->row, kInsertIndicatorColumn, insert_shown(screen) ? "Ins" : "   ",
                     Attr::kHighlight);
}

}  // namespace bk
