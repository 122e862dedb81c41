// The bottom row of the screen: the insert-mode indicator and the hint of
// the key that gives help, which turns into the error-help hint for one
// update right after an error was shown.
#pragma once

#include <memory>

#include "ui/screen.h"

namespace bk {

inline constexpr int kInsertIndicatorColumn = 53;
inline constexpr int kHintColumn = 59;
inline constexpr const char* kHelpHint = "ALT-H for more help ";
inline constexpr const char* kErrorHelpHint = "ALT-E for error help";

class StatusLine {
 public:
  // Brings the status line up to date with the state of `screen`'s menus.
  void draw(Screen& screen);
  // Forgets the status window, for a screen of a new size.
  void reset() { *this = StatusLine(); }

 private:
  void draw_insert_indicator(Screen& screen);
  // "Ins" where typing edits a text: not in a pick window, where it finds
  // a name.
  static bool insert_shown(const Screen& screen) { return screen.state().insert_mode && !screen.state().in_pick; }

  std::unique_ptr<Window> status_window_;
  bool last_insert_shown_ = false;
  bool error_hint_shown_ = true;
};

}  // namespace bk
