/*
 * Connects form fields to a handler's values and buffers. Each pick binding first sets up a plain
 * text field, then adds its source of choices and its window to the same FieldValue. The form
 * keeps a bare pointer to that value, so the value must stay in place while the form uses it.
 */
#include "ui/field_binding.h"

#include "ui/screen.h"

namespace bk {
namespace {

void place(FieldValue& value, const PickWindow& window) {
  value.window_row = window.row;
  value.window_column = window.column;
  value.window_rows = window.rows;
  value.window_columns = window.columns;
}

}  // namespace

FieldValue& bind_text_field(MenuDef& form, std::uint16_t id, FieldValue& value, std::string& buffer, std::size_t size) {
  init_field_value(value, buffer, size);
  form.field(id).value = &value;
  return value;
}

FieldValue& bind_list_pick(MenuDef& form, std::uint16_t id, FieldValue& value, std::string& buffer, std::size_t size,
                           const std::vector<std::string>& names, const PickWindow& window) {
  bind_text_field(form, id, value, buffer, size);
  // Only the address is kept, so a temporary vector would leave the field with a dangling pointer.
  value.name_vector = &names;
  place(value, window);
  return value;
}

FieldValue& bind_list_pick(MenuDef& form, std::uint16_t id, FieldValue& value, std::string& buffer, std::size_t size,
                           const PickNames& names, const PickWindow& window) {
  bind_text_field(form, id, value, buffer, size);
  value.names = &names;
  place(value, window);
  return value;
}

FieldValue& bind_file_pick(MenuDef& form, std::uint16_t id, FieldValue& value, std::string& buffer, std::size_t size,
                           std::string pattern, const PickWindow& window) {
  bind_text_field(form, id, value, buffer, size);
  value.pattern = std::move(pattern);
  place(value, window);
  return value;
}

PickWindow pick_window_above_menu(const Screen& screen, int kept) {
  // The menu's two rows, the message row and the status line.
  constexpr int kBelow = 4;
  // Row and column stay 0. On a screen of 25 rows with `kept` 2, the window gets 25 - 4 - 2 = 19
  // rows.
  return {.rows = screen.rows() - kBelow - kept, .columns = screen.columns()};
}

}  // namespace bk
