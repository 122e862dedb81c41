#include "ui/pick_list.h"

#include <algorithm>
#include <cctype>

#include "ui/help.h"

namespace bk {
namespace {

bool starts_with_folded(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(name[i])) != std::toupper(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<std::string> matching_files(Screen& screen, const std::string& pattern) {
  // Names copied from older systems are often in capitals: UPPER.LIB is a *.lib.
  return screen.platform().list_directory(".", pattern);
}

PickList::PickList(Screen& screen, const PickNames& names, const FieldValue& value, const MenuDef& menu,
                   std::string_view title, std::string_view help_key)
    : screen_(screen), names_(names), value_(value), menu_(menu), title_(title), help_key_(help_key) {
  place();
  // Start on the entry picked last, or on the name the field holds now.
  if (value.buffer == nullptr) return;
  const std::string& text = *value.buffer;
  if (value.picked && *value.picked < names_.size() && names_.at(*value.picked) == text) {
    select(*value.picked);
    return;
  }
  // The name itself, else the first entry that the typed text begins, as
  // typing it here would find; an empty text names none to start on.
  if (text.empty()) return;
  std::optional<std::size_t> begun;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    const std::string_view name = names_.at(i);
    if (name == text) {
      select(i);
      return;
    }
    if (!begun && starts_with_folded(name, text)) begun = i;
  }
  if (begun) select(*begun);
}

void PickList::place() {
  const FieldValue& value = value_;
  const int menu_row = menu_.row;
  row_ = std::clamp(value.window_row, 0, std::max(menu_row - 3, 0));
  column_ = std::clamp(value.window_column, 0, screen_.columns() - 1);
  const int wanted_lines = value.window_rows > 0 ? value.window_rows : menu_row;
  lines_ = std::clamp(wanted_lines, 3, std::max(menu_row - row_, 3));
  const int wanted_columns = value.window_columns > 0 ? value.window_columns : screen_.columns();
  columns_ = std::clamp(wanted_columns, 10, screen_.columns() - column_);
  select(selected_);  // the entry chosen stays chosen, and in view
}

void PickList::select(std::size_t index) {
  if (names_.size() == 0) return;
  selected_ = std::min(index, names_.size() - 1);
  if (selected_ < top_) top_ = selected_;
  if (selected_ >= top_ + visible()) top_ = selected_ - visible() + 1;
}

void PickList::jump_to_prefix(std::size_t from) {
  // Every name that starts with the longer prefix starts with the shorter
  // one too, so a growing prefix never needs to look before its last match.
  for (std::size_t i = from; i < names_.size(); ++i) {
    if (starts_with_folded(names_.at(i), prefix_)) {
      select(i);
      return;
    }
  }
  prefix_.pop_back();  // no name goes on like that: the key is ignored
}

bool PickList::handle(const Key& key, std::optional<std::size_t>* picked) {
  const std::size_t page = visible();
  switch (key.code) {
    case KeyCode::kUp: select(selected_ > 0 ? selected_ - 1 : 0); break;
    case KeyCode::kDown: select(selected_ + 1); break;
    case KeyCode::kPageUp: select(selected_ > page ? selected_ - page : 0); break;
    case KeyCode::kPageDown: select(selected_ + page); break;
    case KeyCode::kHome: select(0); break;
    case KeyCode::kEnd: select(names_.size() == 0 ? 0 : names_.size() - 1); break;
    case KeyCode::kBackspace:
      if (!prefix_.empty()) prefix_.pop_back();
      if (!prefix_.empty()) jump_to_prefix(0);
      break;
    case KeyCode::kChar:
      prefix_ += key.ch;
      jump_to_prefix(prefix_.size() == 1 ? 0 : selected_);
      break;
    case KeyCode::kEnter:
      if (names_.size() != 0) *picked = selected_;
      return true;
    case KeyCode::kEscape:
    case KeyCode::kClosed: return true;
    case KeyCode::kResize: place(); break;
    default: break;
  }
  if (key.code != KeyCode::kChar && key.code != KeyCode::kBackspace) prefix_.clear();
  return false;
}

void PickList::draw() {
  CellBuffer& cells = screen_.cells();
  cells.fill(row_, column_, columns_, '-', Attr::kBorder);
  cells.put(row_, column_ + 2, " " + title_ + " ", Attr::kBorder);
  for (std::size_t i = 0; i < visible(); ++i) {
    const int r = row_ + 1 + static_cast<int>(i);
    const std::size_t index = top_ + i;
    const bool chosen = index == selected_ && index < names_.size();
    const Attr attr = chosen ? Attr::kSelected : Attr::kNormal;
    cells.fill(r, column_, columns_, ' ', attr);
    if (index < names_.size())
      cells.put(r, column_ + 1, names_.at(index).substr(0, static_cast<std::size_t>(columns_ - 2)), attr);
  }
  const std::string where = names_.size() == 0
                                ? " (empty) "
                                : " " + std::to_string(selected_ + 1) + "/" + std::to_string(names_.size()) + " ";
  cells.fill(row_ + lines_ - 1, column_, columns_, '-', Attr::kBorder);
  cells.put(row_ + lines_ - 1, column_ + columns_ - static_cast<int>(where.size()) - 2, where, Attr::kBorder);
  screen_.hide_cursor();
}

std::optional<std::size_t> PickList::run() {
  std::unique_ptr<Window> under = screen_.open_window(row_, column_, lines_, columns_);
  if (under) screen_.copy_window(*under);
  const bool was_picking = screen_.state().in_pick;
  screen_.state().in_pick = true;
  std::optional<std::size_t> picked;
  for (;;) {
    draw();
    const Key key = screen_.read_key();
    if (key.code == KeyCode::kHelp) {
      show_help(screen_, help_key_);  // the window draws itself again over what the help leaves
      continue;
    }
    if (handle(key, &picked)) break;
  }
  // After a resize the saved picture is of the old layout: the window's
  // place is cleared instead, and what is under it draws itself again.
  if (!under || !screen_.show_window(*under)) screen_.clear_area(row_, column_, lines_, columns_);
  screen_.state().in_pick = was_picking;
  return picked;
}

}  // namespace bk
