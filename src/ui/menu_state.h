// What the menus share for the whole interactive run beside the screen's
// cells: the typing mode, the error shown last (for its help), where help
// shows, and what must draw itself again after a resize. The session owns
// one; the screen it draws on refers to it.
#pragma once

#include <functional>
#include <string>

namespace bk {

struct MenuDef;

// Where help shows: the help file and its area above the HELP menu.
struct HelpPlace {
  std::string file_path;
  int row = 0, column = 0, lines = 0, columns = 0;
  MenuDef* menu = nullptr;  // the HELP menu; no help without one
};

struct MenuState {
  bool insert_mode = true;
  bool in_pick = false;  // a pick window runs: typing finds a name, so Ins means nothing there
  bool in_help = false;
  int last_error = 0;  // 0: none yet
  // Raised while an error with help shows: the status line offers that help
  // for one update.
  bool error_help_pending = false;
  HelpPlace help;
  // What is drawn over the menus (a pick window, help) and must draw itself
  // again once the menus have followed a resize.
  std::function<void()> redraw_after_resize;
};

// Adds `redraw` to what draws again after a resize for as long as it lives,
// after whatever was there before.
class RedrawAfterResize {
 public:
  RedrawAfterResize(MenuState& state, std::function<void()> redraw)
      : state_(state), outer_(std::move(state.redraw_after_resize)) {
    state_.redraw_after_resize = [this, redraw = std::move(redraw)] {
      if (outer_) outer_();
      redraw();
    };
  }
  ~RedrawAfterResize() { state_.redraw_after_resize = std::move(outer_); }
  RedrawAfterResize(const RedrawAfterResize&) = delete;
  RedrawAfterResize& operator=(const RedrawAfterResize&) = delete;

 private:
  MenuState& state_;
  std::function<void()> outer_;
};

}  // namespace bk
