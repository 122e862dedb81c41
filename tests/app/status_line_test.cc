/*
 * Drives a StatusLine through a Screen whose flags live in a separate MenuState, and reads the
 * result from the bottom row of a terminal in memory. A test changes state_, calls update() and
 * checks text, attributes and cells drawn. Screen and test share the one MenuState, so a flag
 * cleared while drawing is seen cleared in state_. A Screen subclass stands in for a display with
 * no room for windows.
 */
#include "app/status_line.h"

#include <gtest/gtest.h>

#include "runtime/terminal/memory_terminal.h"

namespace bk {
namespace {

// A screen that has no room for windows while `refused` is set.
class WindowsRefusedWhile : public Screen {
 public:
  using Screen::Screen;
  // A null window is how the lack of room is told; otherwise the real screen opens it, so the
  // other tests run the usual path.
  std::unique_ptr<Window> open_window(int row, int column, int lines, int columns) override {
    return refused ? nullptr : Screen::open_window(row, column, lines, columns);
  }
  bool refused = false;
};

class StatusLineTest : public ::testing::Test {
 protected:
  // One update of the status line, as the screen makes it.
  void update() {
    // Drawing goes into the screen's cells first; without the second step the terminal would still
    // show the previous update.
    line_.draw(screen_);
    terminal_.draw(screen_.cells(), {});
  }
  std::string status() const { return terminal_.row(24); }
  Attr attr(int column) const { return terminal_.shown().at(24, column).attr; }

  // The order of these members matters: screen_ is built from terminal_ and state_, so both have
  // to exist before it.
  MemoryTerminal terminal_{25, 80};
  MenuState state_;
  WindowsRefusedWhile screen_{terminal_, system_platform(), state_};
  StatusLine line_;
};

TEST_F(StatusLineTest, FirstUpdateShowsOnlyTheHelpHint) {
  state_.insert_mode = false;
  update();
  EXPECT_EQ(status(), std::string(59, ' ') + "ALT-H for more help " + " ");
  EXPECT_EQ(attr(59), Attr::kNormal);
}

TEST_F(StatusLineTest, InsertIndicatorIsDrawnOncePerChange) {
  state_.insert_mode = false;
  update();
  state_.insert_mode = true;
  update();
  EXPECT_EQ(status().substr(53, 3), "Ins");
  EXPECT_EQ(attr(53), Attr::kHighlight);
  // Three cells are the letters of Ins alone: the hint beside it is not sent again.
  EXPECT_EQ(terminal_.last_cells_drawn(), 3);
  update();
  EXPECT_EQ(terminal_.last_cells_drawn(), 0) << "nothing changed, nothing is drawn";
  state_.insert_mode = false;
  update();
  EXPECT_EQ(status().substr(53, 3), "   ");
  // In a pick window typing finds a name: no Ins there, back after it.
  state_.insert_mode = true;
  state_.in_pick = true;
  update();
  EXPECT_EQ(status().substr(53, 3), "   ");
  state_.in_pick = false;
  update();
  EXPECT_EQ(status().substr(53, 3), "Ins");
}

// The plain update first puts the ALT-H hint up, so the error hint has to replace text already
// shown.
TEST_F(StatusLineTest, ErrorHintStaysForOneUpdatePerError) {
  update();
  state_.error_help_pending = true;
  update();
  EXPECT_EQ(status().substr(59, 20), "ALT-E for error help");
  EXPECT_EQ(attr(59), Attr::kHighlight);
  EXPECT_FALSE(state_.error_help_pending);
  // Setting the flag again before the hint has gone must earn one more update of it, not be lost
  // because the text is the same.
  state_.error_help_pending = true;  // a second error right away
  update();
  EXPECT_EQ(status().substr(59, 20), "ALT-E for error help");
  update();
  EXPECT_EQ(status().substr(59, 20), "ALT-H for more help ");
  EXPECT_EQ(attr(59), Attr::kNormal);
}

TEST_F(StatusLineTest, WithoutAStatusWindowNothingIsDrawnButUpdatesGoOn) {
  screen_.refused = true;
  state_.error_help_pending = true;
  line_.draw(screen_);
  terminal_.draw(screen_.cells(), {});
  EXPECT_EQ(status(), std::string(80, ' '));
  EXPECT_TRUE(state_.error_help_pending) << "kept for when the window can be made";
  screen_.refused = false;
  // The flag is not set again here: the hint comes from the error left pending while the window
  // was refused.
  update();
  EXPECT_EQ(status().substr(59, 20), "ALT-E for error help");
}

}  // namespace
}  // namespace bk
