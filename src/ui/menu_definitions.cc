#include "ui/menu_definitions.h"

#include <cstdio>
#include <cstdlib>

namespace bk {

const std::array<ChoiceEntry, 2> kYesNoChoices = {{{32, choice::kYes, 1}, {33, choice::kNo, 1}}};
const std::array<ChoiceEntry, 2> kBeforeAfterChoices = {
    {{34, choice::kBefore, 35}, {36, choice::kAfter, 37}}};

void init_field_value(FieldValue& value, std::string& buffer, std::size_t size) {
  value = FieldValue{};
  value.buffer = &buffer;
  value.size = size;
}

const FieldItem& MenuDef::field(std::uint16_t id) const {
  for (const FieldItem& f : fields) {
    if (f.id == id) return f;
  }
  std::fprintf(stderr, "menu %u has no field %u\n", title, id);
  std::abort();
}

FieldItem& MenuDef::field(std::uint16_t id) {
  return const_cast<FieldItem&>(static_cast<const MenuDef&>(*this).field(id));
}

namespace {

constexpr std::uint16_t at(int line, int column) { return static_cast<std::uint16_t>((line << 8) | column); }

MenuDef commands(std::uint16_t title, MenuKind kind, std::vector<CommandItem> items) {
  MenuDef menu{title, kind, items.front().id, static_cast<std::uint16_t>(items.size())};
  menu.commands = std::move(items);
  return menu;
}

MenuDef form(std::uint16_t title, std::vector<FieldItem> fields, MenuKind kind = MenuKind::kForm, int lines = 2) {
  MenuDef menu{title, kind, fields.front().id, static_cast<std::uint16_t>(fields.size())};
  menu.lines = lines;
  menu.fields = std::move(fields);
  return menu;
}

FieldItem text_like(std::uint16_t label, FieldType type, std::uint16_t id, std::uint16_t prompt,
                std::uint16_t position, std::string_view help_key = {}) {
  return {label, type, 0, id, prompt, position, {}, nullptr, help_key};
}

FieldItem choice_field(std::uint16_t label, std::span<const ChoiceEntry> choices, std::uint16_t current,
                       std::uint16_t id, std::uint16_t position, std::string_view help_key = {}) {
  return {label, FieldType::kChoice, current, id, 0, position, choices, nullptr, help_key};
}

}  // namespace

std::array<MenuDef*, 14> MenuSet::table() {
  return {&which_spec, &spec_edit, &library_name, &conversion_spec, &help, &logout, &admin,
          &which_style, &style_edit, &order, &styles, &add, &del, &usernames};
}

MenuSet make_menus() {
  using F = FieldType;
  MenuSet m{
      form(64, {text_like(68, F::kListPick, 27, 69, at(0, 7))}),
      form(64, {text_like(58, F::kText, 28, 70, at(0, 8)), choice_field(71, kYesNoChoices, choice::kNo, 29, at(0, 46)),
                choice_field(72, kYesNoChoices, choice::kNo, 30, at(1, 4)),
                choice_field(51, kYesNoChoices, choice::kNo, 31, at(1, 46))}),
      form(46, {text_like(62, F::kFilePick, 24, 63, at(0, 16))}),
      commands(46, MenuKind::kCommands, {{64, command::kSpecModify, 65, {}}, {66, command::kSpecSave, 67, {}}}),
      commands(31, MenuKind::kHelp,
               {{15, command::kHelpNext, 16, {}},
                {17, command::kHelpPrevious, 18, {}},
                {19, command::kHelpLastError, 20, {}},
                {21, 4, 22, "A"},
                {23, 5, 24, "D"},
                {25, 6, 26, "C"},
                {27, 7, 28, "X"},
                {29, 8, 30, "AA"}}),
      form(57, {text_like(54, F::kListPick, 21, 56, at(0, 7), "CAL0")}),
      commands(48, MenuKind::kCommands,
               {{38, command::kStyles, 39, "CAS"},
                {40, command::kUserNames, 41, "CAU"},
                {42, command::kQuit, 43, "CAQ"},
                {44, command::kLogOuts, 45, "CAL"},
                {46, command::kConversionSpec, 47, {}}}),
      form(64, {text_like(80, F::kListPick, 38, 78, at(0, 7), "CASM0")}),
      form(64,
           {choice_field(81, kYesNoChoices, choice::kNo, 39, at(0, 7), "CASM1"),
            text_like(82, F::kListPick, 40, 83, at(0, 30), "CASM2"), text_like(84, F::kNumber, 41, 85, at(1, 10), "CASM3"),
            text_like(86, F::kNumber, 42, 87, at(1, 32), "CASM4"), text_like(58, F::kText, 43, 88, at(1, 48)),
            choice_field(51, kYesNoChoices, choice::kNo, 44, at(2, 10)),
            text_like(89, F::kNumber, 45, 90, at(2, 34))},
           MenuKind::kWideForm, 3),
      form(74, {text_like(77, F::kListPick, 35, 78, at(0, 15), "????"),
                choice_field(79, kBeforeAfterChoices, choice::kAfter, 36, at(1, 0), "????"),
                text_like(77, F::kListPick, 37, 78, at(1, 15), "????")}),
      commands(38, MenuKind::kCommands,
               {{64, command::kStyleModify, 73, "CASM"},
                {74, command::kStyleOrder, 75, "CASO"},
                {66, command::kStyleSave, 76, "CASS"}}),
      form(49, {text_like(58, F::kText, 22, 59, at(0, 5), "CAUA0"), text_like(60, F::kText, 23, 61, at(1, 1), "CAUA1")}),
      form(51, {text_like(54, F::kListPick, 20, 55, at(0, 7), "CAUD0")}),
      commands(53, MenuKind::kCommands,
               {{49, command::kAddUser, 50, "CAUA"}, {51, command::kDeleteUser, 52, "CAUD"}}),
  };
  return m;
}

void place_menus(MenuSet& menus, int rows) {
  for (MenuDef* menu : menus.table()) menu->row = rows - menu->lines - 2;
}

}  // namespace bk
