// The pick window of a list or file field: a scrolling list above the menu.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/menu_types.h"
#include "ui/pick_names.h"
#include "ui/screen.h"

namespace bk {

class PickList {
 public:
  // `names`, `value` and `menu` must outlive the pick; the window takes the
  // rows and columns of `value`, cut to what fits above the menu. F1 and
  // Alt-H show the topic `help_key`, the field's.
  PickList(Screen& screen, const PickNames& names, const FieldValue& value, const MenuDef& menu, std::string_view title,
           std::string_view help_key = {});

  // Until Enter (the position of the name picked) or Esc (nothing); the
  // screen under the window is put back either way. A resize keeps the
  // window open, placed and drawn for the new size.
  std::optional<std::size_t> run();

  // For tests and benchmarks: the state the keys have reached.
  std::size_t selected() const { return selected_; }
  std::size_t top() const { return top_; }
  // Handles one key; true when the pick has ended (with `*picked` set on Enter).
  bool handle(const Key& key, std::optional<std::size_t>* picked);
  void draw();

 private:
  std::size_t visible() const { return static_cast<std::size_t>(std::max(lines_ - 2, 1)); }
  // Where the window goes, for the screen's size and the menu's row now.
  void place();
  void select(std::size_t index);
  // Selects the first name from `from` on that starts with the typed prefix.
  void jump_to_prefix(std::size_t from);

  Screen& screen_;
  const PickNames& names_;
  const FieldValue& value_;
  const MenuDef& menu_;
  std::string title_;
  std::string help_key_;
  int row_ = 0, column_ = 0, lines_ = 0, columns_ = 0;
  std::size_t selected_ = 0;
  std::size_t top_ = 0;
  std::string prefix_;
};

// The regular files of the current directory whose names match `pattern`.
std::vector<std::string> matching_files(Screen& screen, const std::string& pattern);

}  // namespace bk
