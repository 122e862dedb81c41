// Binding a form's text, number and pick fields to the buffers of the
// handler that runs the form. The records are the menu set's, so a field
// never points at memory that went away; run_menu unbinds them when the
// form ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/menu_types.h"

namespace bk {

// Where a pick window goes and how big it is; 0 rows or columns: as much
// as fits above the menu.
struct PickWindow {
  int row = 0;
  int column = 0;
  int rows = 0;
  int columns = 0;
};

class Screen;
// The menus' pick windows, in one place: the screen's whole width and
// every row above the menu's two rows and the two last lines, less the
// `kept` rows above those that stay in sight (the styles' header lines).
PickWindow pick_window_above_menu(const Screen& screen, int kept = 0);
// The rows that the styles' pick windows leave in sight above the menu.
inline constexpr int kStylesHeaderRows = 2;

// Field `id` of `form` shows and edits `buffer` through `value`; at most
// `size` characters can be typed, while a longer text put in the buffer
// stays whole.
FieldValue& bind_text_field(MenuDef& form, std::uint16_t id, FieldValue& value, std::string& buffer, std::size_t size);

// A list pick: as a text field, with `names` (which must outlive the form)
// offered in `window`.
FieldValue& bind_list_pick(MenuDef& form, std::uint16_t id, FieldValue& value, std::string& buffer, std::size_t size,
                           const std::vector<std::string>& names, const PickWindow& window);
FieldValue& bind_list_pick(MenuDef& form, std::uint16_t id, FieldValue& value, std::string& buffer, std::size_t size,
                           const PickNames& names, const PickWindow& window);

// A file pick: the regular files of the current directory that match
// `pattern` are offered.
FieldValue& bind_file_pick(MenuDef& form, std::uint16_t id, FieldValue& value, std::string& buffer, std::size_t size,
                           std::string pattern, const PickWindow& window);

}  // namespace bk
