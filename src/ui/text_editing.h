// The editing keys of a one-line text, shared by form fields and the
// log-in dialog: Left, Right, Home, End, Backspace, Delete, and typing in
// insert or overwrite mode.
#pragma once

#include <cstddef>
#include <string>

#include "runtime/terminal/keys.h"

namespace bk {

struct TextEdit {
  std::string& text;
  std::size_t& cursor;     // in `text`
  std::size_t max_length;  // what typing may reach
  bool insert_mode;
  bool digits_only = false;  // a number field: digits and '-'
};

// Applies `key`; true when it was an editing key (the text or the cursor
// may have moved), and `*changed` says whether the text changed.
bool edit_text(const TextEdit& edit, const Key& key, bool* changed);

}  // namespace bk
