/*
 * Applies one key to a text and its cursor, both changed in place through the references in the
 * edit. The result tells whether the key was an editing key, while `changed` tells whether the
 * text was altered.
 */
#include "ui/text_editing.h"

#include <algorithm>
#include <cctype>

namespace bk {

bool edit_text(const TextEdit& edit, const Key& key, bool* changed) {
  std::string& text = edit.text;
  std::size_t& cursor = edit.cursor;
  // The caller may have shortened the text since the last key; erase and insert need a cursor
  // within it.
  cursor = std::min(cursor, text.size());
  *changed = false;
  switch (key.code) {
    case KeyCode::kLeft:
      if (cursor > 0) --cursor;
      return true;
    case KeyCode::kRight:
      if (cursor < text.size()) ++cursor;
      return true;
    case KeyCode::kHome: cursor = 0; return true;
    case KeyCode::kEnd: cursor = text.size(); return true;
    case KeyCode::kBackspace:
      if (cursor > 0) text.erase(--cursor, 1), *changed = true;
      return true;
    case KeyCode::kDelete:
      if (cursor < text.size()) text.erase(cursor, 1), *changed = true;
      return true;
    case KeyCode::kClearText:
      *changed = !text.empty();
      text.clear();
      cursor = 0;
      return true;
    case KeyCode::kDeleteToEnd:
      *changed = cursor < text.size();
      text.erase(cursor);
      return true;
    case KeyCode::kChar: {
      const char c = key.ch;
      if (edit.digits_only && !(std::isdigit(static_cast<unsigned char>(c)) || c == '-')) return true;
      // Overwriting works even in a full text: with "abc", a limit of 3 and the cursor at 1, 'x'
      // gives "axc".
      if (edit.insert_mode || cursor == text.size()) {
        if (text.size() >= edit.max_length) return true;
        text.insert(cursor++, 1, c);
      } else {
        text[cursor++] = c;
      }
      *changed = true;
      return true;
    }
    default: return false;
  }
}

}  // namespace bk
