// Menus as data: a MenuDef header with either command items or field items.
// Every text is a message number of the catalogue.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/pick_names.h"

namespace bk {

enum class MenuKind : std::uint16_t {
  kForm = 0,
  kCommands = 1,
  kWideForm = 2,  // the three-line style edit form
  kHelp = 3,      // the help service's own command menu
};

struct CommandItem {
  std::uint16_t name;
  std::uint16_t id;
  std::uint16_t description;
  std::string_view help_key;  // empty: no help topic
};

struct ChoiceEntry {
  std::uint16_t name;
  std::uint16_t id;
  std::uint16_t description;
};

enum class FieldType : std::uint16_t { kChoice = 1, kText = 2, kNumber = 3, kListPick = 4, kFilePick = 5 };

// The buffer and pick settings of a text, number or pick field. A handler
// binds it to a buffer of its own when its form starts (see field_binding.h).
struct FieldValue {
  std::string* buffer = nullptr;
  // The most characters the user can type. A handler may fill the buffer
  // with a longer text, which is shown and kept whole.
  std::size_t size = 0;
  const std::vector<std::string>* name_vector = nullptr;  // a list pick's names,
  const PickNames* names = nullptr;                       // or made when asked for
  std::string pattern;                                    // a file pick's pattern, e.g. "*.lib"
  int window_row = 0;
  int window_column = 0;
  int window_rows = 0;
  int window_columns = 0;
  bool masked = false;  // a password: one '*' per character is shown
  // The position in `names` of the entry the pick window chose, until the
  // text is edited by hand; the text alone may not tell equal or long
  // entries apart.
  std::optional<std::size_t> picked;
};

// Binds `value` to `buffer` and resets the rest; the buffer is left as it is.
void init_field_value(FieldValue& value, std::string& buffer, std::size_t size);

struct FieldItem {
  std::uint16_t label;
  FieldType type;
  std::uint16_t current_choice;  // a choice field's selected entry id
  std::uint16_t id;
  std::uint16_t prompt;                  // 0: none
  std::uint16_t position;                // line in the high byte, label column in the low byte
  std::span<const ChoiceEntry> choices;  // a choice field's list
  FieldValue* value = nullptr;           // every other field's buffer; set by the form's handler
  std::string_view help_key;
  // Not offered in this run of the form, wherever it stands in it; its
  // value stays as it was filled. Set by the form's handler at its start.
  bool hidden = false;

  int line() const { return position >> 8; }
  int column() const { return position & 0xFF; }
};

struct MenuDef {
  std::uint16_t title;
  MenuKind kind;
  std::uint16_t current_id;  // a command menu leaves the chosen command's id here
  std::uint16_t count;       // items offered, from the first
  int row = 0;               // the first screen row; placed at start-up
  int width = 80;
  int lines = 2;
  std::vector<CommandItem> commands;
  std::vector<FieldItem> fields;

  bool is_command_menu() const { return (static_cast<int>(kind) & 1) != 0; }
  // The field with id `id`; the menu must have it (a fault of the menu data
  // otherwise, which ends the program).
  FieldItem& field(std::uint16_t id);
  const FieldItem& field(std::uint16_t id) const;
  std::size_t item_count() const { return is_command_menu() ? commands.size() : fields.size(); }
};

}  // namespace bk
