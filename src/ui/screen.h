// The interactive screen: the cell grid shown on a terminal, saved areas
// ("windows"), and the messages, prompts and dialogs of the menus. One
// Screen exists while the interactive mode runs; what the menus share
// beside its cells is the session's MenuState.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/drive/platform.h"
#include "runtime/terminal/cell_buffer.h"
#include "runtime/terminal/terminal.h"
#include "ui/menu_state.h"

namespace bk {

class Screen;

// A rectangle of the screen with a picture of its own: opened, filled from
// the screen with copy_window, put back with show_window.
struct Window {
  int row = 0;
  int column = 0;
  int lines = 0;
  int columns = 0;
  CellBuffer saved;
  int layout = 0;  // the screen's layout when it was opened
};

// What the program does at the screen's two moments; the session sets
// one for the run.
class ScreenEvents {
 public:
  virtual ~ScreenEvents() = default;
  // Before every update of the terminal: the program's status line.
  virtual void before_present(Screen& screen) = 0;
  // After the grid followed a resize, before what is drawn over the menus
  // draws itself again: the menus are placed anew.
  virtual void after_resize(Screen& screen) = 0;
};

class Screen {
 public:
  // The size the menus need: 24 rows of 80 columns.
  static constexpr int kMinRows = 24;
  static constexpr int kMinColumns = 80;

  // `platform` serves the file picks and the help file; `state` is the
  // session's, and outlives the screen.
  Screen(Terminal& terminal, Platform& platform, MenuState& state);
  virtual ~Screen() = default;
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void listen(ScreenEvents* events) { events_ = events; }
  MenuState& state() const { return state_; }
  Platform& platform() const { return platform_; }

  int rows() const { return cells_.rows(); }
  int columns() const { return cells_.columns(); }
  CellBuffer& cells() { return cells_; }
  // The row under the menus where prompts, messages and notices show.
  int message_row() const { return rows() - 2; }
  int status_row() const { return rows() - 1; }

  // Brings the terminal up to date; the status line is drawn first.
  void present();
  // present, then the next key. A resize is handled (the grid and the menus
  // follow the terminal) before kResize is returned; kClosed is sticky. A
  // terminal made smaller than the menus need shows a notice that names
  // the size until it is large enough again (keys meanwhile do nothing);
  // then the menus are drawn whole, as they were.
  Key read_key();
  bool closed() const { return closed_; }
  void set_cursor(int row, int column) { cursor_ = {row, column, true}; }
  void hide_cursor() { cursor_.visible = false; }

  // Null when the rectangle does not fit the screen. Virtual so that tests
  // can refuse windows, as a terminal out of memory for them would.
  virtual std::unique_ptr<Window> open_window(int row, int column, int lines, int columns);
  void copy_window(Window& window);  // from the screen into the window
  // From the window onto the screen; nothing (false) when the screen has
  // been laid out anew for another size since: the picture saved is of the
  // old one.
  bool show_window(const Window& window);
  void clear_area(int row, int column, int lines, int columns);

  // Shows error `error` of the error-help table until a key is pressed and
  // remembers it for the error help; returns -1.
  int show_message(int error);
  // Shows catalogue message `number` on the message row, without waiting.
  void show_status(int number);
  // Shows `text` and returns the key pressed, letters in upper case;
  // kNoKey at once when the input has ended.
  static constexpr char kNoKey = '\0';
  static constexpr char kEscapeKey = '\x1b';
  static constexpr char kOtherKey = '\x01';  // a key that is no letter, Enter or Esc
  char ask_key(std::string_view text);
  // A one-line dialog in the middle of the screen that shows one '*' per
  // character typed; at most `max_length` characters, edited as a field
  // is. Esc gives "". F1 shows the help on keys.
  static constexpr std::string_view kDialogHelpKey = "AA";
  std::string input_dialog(std::string_view prompt, std::size_t max_length);
  // A one-line notice on the message row until the next key.
  void notice(std::string_view text);

 private:
  // The notice of a terminal too small, until it is large enough; false
  // when the input ends meanwhile.
  bool wait_until_large_enough();

  Terminal& terminal_;
  Platform& platform_;
  MenuState& state_;
  ScreenEvents* events_ = nullptr;
  CellBuffer cells_;
  Cursor cursor_;
  bool closed_ = false;
  int layout_ = 0;  // counts the resizes
};

}  // namespace bk
