// Reading a scripted in-memory terminal the way a person reads the screen,
// and the key sequences every menu flow types.
#pragma once

#include <string>

#include "runtime/terminal/memory_terminal.h"

namespace bk::test {

// Row `r` without its trailing blanks.
inline std::string screen_row(const MemoryTerminal& terminal, int r) {
  std::string text = terminal.row(r);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Replaces the text of the active field with `text`.
inline void retype(MemoryTerminal& terminal, const std::string& text) {
  terminal.press(KeyCode::kEnd);
  terminal.press(KeyCode::kBackspace, 30);
  terminal.type(text);
}

}  // namespace bk::test
