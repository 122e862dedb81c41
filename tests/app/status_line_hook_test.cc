/*
 * Drives a StatusLineHook against a 25 by 80 terminal held in memory and reads back the bottom
 * row. The tests set flags on the screen, run an update, then look at the text, the attributes and
 * the number of cells drawn. The hook remembers what it showed last, so the order of updates
 * within a test matters.
 */
#include "app/status_line_hook.h"

#include <gtest/gtest.h>

#include "runtime/terminal/memory_terminal.h"

namespace bk {
namespace {

class StatusLineHookTest : public ::testing::Test {
 protected:
  // One update of the status line, as the screen makes it.
  void update() {
    // The hook only changes the screen's cells; the draw after it brings them to the terminal,
    // where status() and attr() look.
    hook_(screen_);
    terminal_.draw(screen_.cells(), {});
  }
  // Rows count from 0, so 24 is the last of the 25.
  std::string status() const { return terminal_.row(24); }
  Attr attr(int column) const { return terminal_.shown().at(24, column).attr; }

  // The terminal stays declared before the screen, which is constructed from it.
  MemoryTerminal terminal_{25, 80};
  Screen screen_{terminal_, system_platform()};
  StatusLineHook hook_;
};

TEST_F(StatusLineHookTest, FirstUpdateShowsOnlyTheHelpHint) {
  screen_.insert_mode = false;
  update();
  // 59 blanks, a hint of 20 and one blank make the 80 columns. The hint's own trailing space
  // covers the last letter of the longer ALT-E hint.
  EXPECT_EQ(status(), std::string(59, ' ') + "ALT-H for more help " + " ");
  EXPECT_EQ(attr(59), Attr::kNormal);
}

TEST_F(StatusLineHookTest, InsertIndicatorIsDrawnOncePerChange) {
  screen_.insert_mode = false;
  update();
  screen_.insert_mode = true;
  update();
  EXPECT_EQ(status().substr(53, 3), "Ins");
  EXPECT_EQ(attr(53), Attr::kHighlight);
  EXPECT_EQ(terminal_.last_cells_drawn(), 3);
  update();
  EXPECT_EQ(terminal_.last_cells_drawn(), 0) << "nothing changed, nothing is drawn";
  screen_.insert_mode = false;
  update();
  EXPECT_EQ(status().substr(53, 3), "   ");
  // In a pick window typing finds a name: no Ins there, back after it.
  screen_.insert_mode = true;
  screen_.in_pick = true;
  update();
  EXPECT_EQ(status().substr(53, 3), "   ");
  screen_.in_pick = false;
  update();
  EXPECT_EQ(status().substr(53, 3), "Ins");
}

TEST_F(StatusLineHookTest, ErrorHintStaysForOneUpdatePerError) {
  update();
  screen_.error_help_pending = true;
  update();
  EXPECT_EQ(status().substr(59, 20), "ALT-E for error help");
  EXPECT_EQ(attr(59), Attr::kHighlight);
  // The update that shows the hint also clears the flag, so the next one goes back to ALT-H.
  EXPECT_FALSE(screen_.error_help_pending);
  screen_.error_help_pending = true;  // a second error right away
  update();
  EXPECT_EQ(status().substr(59, 20), "ALT-E for error help");
  update();
  EXPECT_EQ(status().substr(59, 20), "ALT-H for more help ");
  EXPECT_EQ(attr(59), Attr::kNormal);
}

TEST_F(StatusLineHookTest, WithoutAStatusWindowNothingIsDrawnButUpdatesGoOn) {
  screen_.refuse_windows = true;
  screen_.error_help_pending = true;
  // A refused window is no failure to the caller: the hook still answers 0.
  EXPECT_EQ(hook_(screen_), 0);
  terminal_.draw(screen_.cells(), {});
  EXPECT_EQ(status(), std::string(80, ' '));
  EXPECT_TRUE(screen_.error_help_pending) << "kept for when the window can be made";
  screen_.refuse_windows = false;
  update();
  EXPECT_EQ(status().substr(59, 20), "ALT-E for error help");
}

}  // namespace
}  // namespace bk
