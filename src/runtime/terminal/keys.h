// Keys as the menus see them, whatever terminal they came from.
#pragma once

namespace bk {

enum class KeyCode {
  kChar,  // a printable character in `ch`
  kEnter,
  kEscape,
  kTab,
  kBackTab,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kBackspace,
  kDelete,
  kClearText,    // Ctrl-U: the whole text goes
  kDeleteToEnd,  // Ctrl-K: the text from the cursor on goes
  kInsert,
  kHelp,       // F1 or Alt-H
  kErrorHelp,  // Alt-E
  kPick,       // F2
  kResize,     // the terminal changed its size
  kClosed,     // no more input: end of file, hang-up or a termination signal
  kOther,      // a key that means nothing here
};

struct Key {
  KeyCode code = KeyCode::kOther;
  char ch = 0;

  static Key character(char c) { return {KeyCode::kChar, c}; }
  bool operator==(const Key&) const = default;
};

}  // namespace bk
