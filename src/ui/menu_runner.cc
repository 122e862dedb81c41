#include "ui/menu_runner.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "ui/help.h"
#include "ui/message_catalogue.h"
#include "ui/pick_list.h"
#include "ui/text_editing.h"

namespace bk {
namespace {

// std::toupper takes only EOF and values that an unsigned char can hold, so a char that is
// negative on this platform has to be cast first.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Tells the handler that the user chose or accepted (`leave` false) or
// asked to leave; the outcome when the menu ends, nothing when it stays.
std::optional<MenuOutcome> report_done(Screen& screen, MenuDef& menu, const MenuHandler& handler, bool leave) {
  // Any answer but kEnd keeps the menu open. A handler that finds a form's input wrong can answer
  // kStay, and the user goes on with the text as it stands.
  if (handler(menu, MenuEvent::kDone, leave) == HandlerResult::kEnd) {
    return leave ? MenuOutcome::kLeft : MenuOutcome::kAccepted;
  }
  if (screen.closed()) return MenuOutcome::kLeft;  // the input ended inside the handler
  return std::nullopt;
}

// One run of a command menu.
class CommandMenuVisit {
 public:
  CommandMenuVisit(Screen& screen, MenuDef& menu, const MenuHandler& handler)
      : screen_(screen), menu_(menu), handler_(handler) {
    // The count may offer fewer items than the vector holds, but never more, so indexing stays in
    // range. It is read after kStart: a count the handler sets there takes effect, one set at
    // kDone waits for the next run.
    count_ = std::min<std::size_t>(menu.count, menu.commands.size());
    for (std::size_t i = 0; i < count_; ++i) {
      // Starts on the command whose id the menu still holds, from an earlier run or from the
      // handler; without a match the first command stays highlighted.
      if (menu.commands[i].id == menu.current_id) current_ = i;
    }
  }

  MenuOutcome run() {
    for (;;) {
      draw();
      const Key key = screen_.read_key();
      switch (key.code) {
        case KeyCode::kClosed: return MenuOutcome::kLeft;
        case KeyCode::kLeft:
        // count_ is added first because an unsigned 0 - 1 would wrap round: from the first of 4
        // commands, (0 + 4 - 1) % 4 gives 3, the last.
        case KeyCode::kBackTab: current_ = (current_ + count_ - 1) % count_; break;
        case KeyCode::kRight:
        case KeyCode::kTab: current_ = (current_ + 1) % count_; break;
        case KeyCode::kHome: current_ = 0; break;
        case KeyCode::kEnd: current_ = count_ - 1; break;
        case KeyCode::kChar: jump_to_letter(key.ch); break;
        case KeyCode::kHelp: show_help(screen_, menu_.commands[current_].help_key); break;
        case KeyCode::kErrorHelp: show_error_help(screen_); break;
        case KeyCode::kEnter:
          // Stored before the handler is called, so that it can read the choice there. Moving the
          // highlight or pressing Escape leaves the earlier id in place.
          menu_.current_id = menu_.commands[current_].id;
          if (const auto outcome = report_done(screen_, menu_, handler_, false)) return *outcome;
          break;
        case KeyCode::kEscape:
          if (const auto outcome = report_done(screen_, menu_, handler_, true)) return *outcome;
          break;
        default: break;
      }
    }
  }

 private:
  // The search starts behind the current command and ends on it, so pressing a letter again walks
  // through the commands that share it. With 4 commands and the third current, the order is 3, 0,
  // 1, 2. Without a match the highlight stays.
  void jump_to_letter(char letter) {
    for (std::size_t step = 1; step <= count_; ++step) {
      const std::size_t i = (current_ + step) % count_;
      const std::string_view name = message_text(menu_.commands[i].name);
      if (!name.empty() && upper(name[0]) == upper(letter)) {
        current_ = i;
        return;
      }
    }
  }

  void draw() {
    CellBuffer& cells = screen_.cells();
    cells.clear_rows(menu_.row, menu_.lines);
    cells.clear_rows(screen_.message_row(), 1);
    const std::string_view title = message_text(menu_.title);
    // Two blanks between commands, or one where the line would not hold them.
    std::size_t total = title.size();
    for (std::size_t i = 0; i < count_; ++i) total += 2 + message_text(menu_.commands[i].name).size();
    // total is the width with two blanks: a title of 5 and names of 3 and 4 need 5 + 2 + 3 + 2 + 4
    // = 16 columns, so a screen of 16 keeps the wide gap and one of 15 gets the narrow one.
    const int gap = static_cast<int>(total) <= screen_.columns() ? 2 : 1;
    cells.put(menu_.row, 0, title, Attr::kHighlight);
    int column = static_cast<int>(title.size());
    for (std::size_t i = 0; i < count_; ++i) {
      column += gap;
      const std::string_view name = message_text(menu_.commands[i].name);
      cells.put(menu_.row, column, name, i == current_ ? Attr::kSelected : Attr::kNormal);
      column += static_cast<int>(name.size());
    }
    cells.put(menu_.row + 1, 0, message_text(menu_.commands[current_].description), Attr::kNormal);
    screen_.hide_cursor();
  }

  Screen& screen_;
  MenuDef& menu_;
  const MenuHandler& handler_;
  std::size_t count_ = 0;
  std::size_t current_ = 0;
};

// One run of a form: the active field and the cursor inside it.
class FormVisit {
 public:
  FormVisit(Screen& screen, MenuDef& menu, const MenuHandler& handler)
      : screen_(screen), menu_(menu), handler_(handler) {}

  MenuOutcome run() {
    const std::size_t count = std::min<std::size_t>(menu_.count, menu_.fields.size());
    for (std::size_t i = 0; i < count; ++i) {
      if (!menu_.fields[i].hidden) shown_.push_back(i);
    }
    if (shown_.empty()) return MenuOutcome::kLeft;
    activate(0);
    for (;;) {
      draw();
      const Key key = screen_.read_key();
      FieldItem& field = menu_.fields[active_];
      switch (key.code) {
        case KeyCode::kClosed: return MenuOutcome::kLeft;
        case KeyCode::kTab:
        case KeyCode::kDown: activate((at_ + 1) % shown_.size()); break;
        case KeyCode::kBackTab:
        case KeyCode::kUp: activate((at_ + shown_.size() - 1) % shown_.size()); break;
        case KeyCode::kEnter:
          if (const auto outcome = report_done(screen_, menu_, handler_, false)) return *outcome;
          break;
        case KeyCode::kEscape:
          if (const auto outcome = report_done(screen_, menu_, handler_, true)) return *outcome;
          break;
        case KeyCode::kInsert: screen_.state().insert_mode = !screen_.state().insert_mode; break;
        case KeyCode::kHelp: show_help(screen_, field.help_key); break;
        case KeyCode::kErrorHelp: show_error_help(screen_); break;
        default:
          if (field.type == FieldType::kChoice) {
            choice_key(field, key);
          } else {
            text_key(field, key);
          }
          break;
      }
    }
  }

 private:
  // Makes the `at`-th field shown the active one.
  void activate(std::size_t at) {
    at_ = at;
    active_ = shown_[at];
    menu_.current_id = menu_.fields[active_].id;
    const std::string* text = buffer_of(menu_.fields[active_]);
    cursor_ = text == nullptr ? 0 : text->size();
    scroll_ = 0;
  }

  // Null both for a field without a record and for a record without a buffer, so callers have one
  // test to make.
  static std::string* buffer_of(const FieldItem& field) {
    return field.value == nullptr ? nullptr : field.value->buffer;
  }

  void choice_key(FieldItem& field, const Key& key) {
    const auto& choices = field.choices;
    if (choices.empty()) return;
    std::size_t at = 0;
    for (std::size_t i = 0; i < choices.size(); ++i) {
      if (choices[i].id == field.current_choice) at = i;
    }
    switch (key.code) {
      case KeyCode::kRight: at = (at + 1) % choices.size(); break;
      case KeyCode::kLeft: at = (at + choices.size() - 1) % choices.size(); break;
      case KeyCode::kChar:
        if (key.ch == ' ') {
          at = (at + 1) % choices.size();
          break;
        }
        for (std::size_t i = 0; i < choices.size(); ++i) {
          const std::string_view name = message_text(choices[i].name);
          if (!name.empty() && upper(name[0]) == upper(key.ch)) at = i;
        }
        break;
      default: return;
    }
    field.current_choice = choices[at].id;
  }

  void text_key(FieldItem& field, const Key& key) {
    std::string* text = buffer_of(field);
    if (text == nullptr) return;
    if (key.code == KeyCode::kPick) {
      if (field.type == FieldType::kListPick || field.type == FieldType::kFilePick) pick(field);
      return;
    }
    bool changed = false;
    edit_text({*text, cursor_, field.value->size, screen_.state().insert_mode, field.type == FieldType::kNumber}, key,
              &changed);
    // Edited by hand: the text no longer is the entry picked.
    if (changed) field.value->picked.reset();
  }

  void pick(FieldItem& field) {
    static const std::vector<std::string> kNone;
    std::vector<std::string> files;
    const std::vector<std::string>* vector = field.value->name_vector;
    if (field.type == FieldType::kFilePick) {
      files = matching_files(screen_, field.value->pattern);
      vector = &files;
    }
    const NameVector listed(vector == nullptr ? kNone : *vector);
    const PickNames& offered = field.value->names != nullptr && vector == nullptr ? *field.value->names : listed;
    PickList list(screen_, offered, *field.value, menu_, message_text(field.prompt), field.help_key);
    // A resize while the window is open: the form draws itself at its new
    // place under it.
    std::optional<std::size_t> chosen;
    {
      const RedrawAfterResize form(screen_.state(), [this] { draw(); });
      chosen = list.run();
    }
    if (chosen) {
      *field.value->buffer = std::string(offered.at(*chosen));
      field.value->picked = chosen;
      // An entry longer than the field shows from its start, where what
      // tells entries apart stands (the LOGOUT line's user name).
      const std::size_t length = field.value->buffer->size();
      cursor_ = length > static_cast<std::size_t>(field_width(active_)) ? 0 : length;
    }
  }

  // Where a field's text starts and how many columns it may take.
  int field_column(const FieldItem& field) const {
    const std::string_view label = message_text(field.label);
    // A label of 6 characters at column 10 puts the text at 10 + 6 + 1 = 17; without a label it
    // starts at column 10 itself.
    return field.column() + static_cast<int>(label.size()) + (label.empty() ? 0 : 1);
  }
  int field_width(std::size_t index) const {
    const FieldItem& field = menu_.fields[index];
    const int start = field_column(field);
    if (field.type == FieldType::kChoice) {
      std::size_t widest = 0;
      for (const ChoiceEntry& c : field.choices) widest = std::max(widest, message_text(c.name).size());
      return static_cast<int>(widest);
    }
    int limit = screen_.columns() - start;
    for (const std::size_t j : shown_) {
      const FieldItem& other = menu_.fields[j];
      if (j != index && other.line() == field.line() && other.column() > field.column()) {
        // Leaves one blank before the next label on the line: text starting at column 10 with a
        // label at 30 gets 30 - 1 - 10 = 19 columns, 10 to 28.
        limit = std::min(limit, other.column() - 1 - start);
      }
    }
    // A text filled longer than what can be typed shows whole where it fits.
    const std::string* text = buffer_of(field);
    const std::size_t wanted = text == nullptr ? 0 : std::max(field.value->size, text->size());
    // At least one column even where no room is left, so the casts to an unsigned size in draw and
    // pick never see a negative width.
    return std::max(1, std::min(static_cast<int>(wanted), limit));
  }

  void draw() {
    CellBuffer& cells = screen_.cells();
    cells.clear_rows(menu_.row, menu_.lines);
    cells.clear_rows(screen_.message_row(), 1);
    cells.put(menu_.row, 0, message_text(menu_.title), Attr::kHighlight);
    screen_.hide_cursor();
    for (const std::size_t i : shown_) {
      const FieldItem& field = menu_.fields[i];
      const bool active = i == active_;
      const int row = menu_.row + field.line();
      cells.put(row, field.column(), message_text(field.label), active ? Attr::kHighlight : Attr::kNormal);
      const int start = field_column(field);
      const int width = field_width(i);
      const Attr attr = active ? Attr::kActiveField : Attr::kField;
      cells.fill(row, start, width, ' ', attr);
      if (field.type == FieldType::kChoice) {
        for (const ChoiceEntry& c : field.choices) {
          if (c.id != field.current_choice) continue;
          cells.put(row, start, message_text(c.name), attr);
          if (active) cells.put(screen_.message_row(), 0, message_text(c.description), Attr::kNormal);
        }
        continue;
      }
      const std::string* text = buffer_of(field);
      if (text == nullptr) continue;
      std::size_t scroll = 0;
      if (active) {
        // Keep the cursor inside the field's columns.
        cursor_ = std::min(cursor_, text->size());
        const auto columns = static_cast<std::size_t>(width);
        if (text->size() <= columns) {
          scroll_ = 0;  // it all fits; a cursor after a full field sits just behind it
        } else if (cursor_ < scroll_) {
          scroll_ = cursor_;
        } else if (cursor_ >= scroll_ + columns) {
          // Scrolls just far enough to put the cursor in the last column: with 10 columns and the
          // cursor at 12, 12 - 10 + 1 = 3 shows characters 3 to 12.
          scroll_ = cursor_ - columns + 1;
        }
        scroll = scroll_;
        screen_.set_cursor(row, start + static_cast<int>(cursor_ - scroll));
        cells.put(screen_.message_row(), 0, message_text(field.prompt), Attr::kNormal);
      }
      const std::string masked = field.value->masked ? std::string(text->size(), '*') : std::string();
      const std::string_view shown = field.value->masked ? std::string_view(masked) : std::string_view(*text);
      // substr throws when its start lies beyond the text, hence the min. Inactive fields are
      // shown from their first character.
      cells.put(row, start, shown.substr(std::min(scroll, shown.size()), static_cast<std::size_t>(width)), attr);
    }
  }

  Screen& screen_;
  MenuDef& menu_;
  const MenuHandler& handler_;
  std::vector<std::size_t> shown_;  // the fields offered, in form order
  std::size_t at_ = 0;              // the active one's place among them
  std::size_t active_ = 0;          // the active field
  std::size_t cursor_ = 0;          // in the active field's text
  std::size_t scroll_ = 0;          // the first character shown of the active field
};

// Unbinds a form's fields from their records however its run ends, the
// refusal at its start included.
class FieldUnbinder {
 public:
  explicit FieldUnbinder(MenuDef& form) : form_(form) {}
  ~FieldUnbinder() {
    for (FieldItem& field : form_.fields) {
      // Hidden fields are reset as well. The record only points to the buffer, so the typed text
      // stays with its owner after the form ends.
      if (field.value != nullptr) *field.value = FieldValue{};
      field.value = nullptr;
    }
  }
  // A copy's destructor would unbind the fields while the form still runs.
  FieldUnbinder(const FieldUnbinder&) = delete;
  FieldUnbinder& operator=(const FieldUnbinder&) = delete;

 private:
  MenuDef& form_;
};

}  // namespace

MenuOutcome run_menu(Screen& screen, MenuDef& menu, const MenuHandler& handler) {
  if (screen.closed()) return MenuOutcome::kLeft;
  MenuOutcome outcome = MenuOutcome::kLeft;
  if (!menu.is_command_menu()) {
    // Made before the kStart call, so that a handler that binds some fields and then refuses
    // leaves none of them bound.
    const FieldUnbinder unbinder(menu);
    if (handler(menu, MenuEvent::kStart, false) != HandlerResult::kRun) return MenuOutcome::kRefused;
    outcome = FormVisit(screen, menu, handler).run();
  } else {
    if (handler(menu, MenuEvent::kStart, false) != HandlerResult::kRun) return MenuOutcome::kRefused;
    // CommandMenuVisit indexes its current command and divides by the count, so it needs at least
    // one command.
    if (std::min<std::size_t>(menu.count, menu.commands.size()) == 0) return MenuOutcome::kLeft;
    outcome = CommandMenuVisit(screen, menu, handler).run();
  }
  // A closed menu leaves nothing behind: a taller one (the three-line style
  // edit form) would otherwise stand above the next one.
  screen.cells().clear_rows(menu.row, menu.lines);
  return outcome;
}

}  // namespace bk
