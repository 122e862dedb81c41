/*
 * Defines the session's menus and forms as data: message numbers for labels and prompts, ids,
 * screen positions, default choices and help keys. make_menus builds the set through small helpers
 * that fill in the parts common to a kind of menu or field. place_menus then gives each menu its
 * row from the screen height, so it has to run before the rows are used. Handlers reach a form's
 * fields by id through MenuDef::field.
 */
#include "ui/menu_definitions.h"

#include <cstdio>
#include <cstdlib>

#include "ui/message_catalogue.h"

namespace bk {

// Each entry holds a label message, the choice's id and a prompt message. Choice fields keep only
// a span over these arrays, which therefore must last as long as the menus do.
const std::array<ChoiceEntry, 2> kYesNoChoices = {
    {{msg::kYes, choice::kYes, msg::kSelectAnOption}, {msg::kNo, choice::kNo, msg::kSelectAnOption}}};
const std::array<ChoiceEntry, 2> kBeforeAfterChoices = {
    {{msg::kBefore, choice::kBefore, msg::kBeforePrompt}, {msg::kAfter, choice::kAfter, msg::kAfterPrompt}}};

// Starting from a fresh record drops the names, pattern and window of an earlier binding. The text
// in `buffer` is left alone, so the field begins with what the handler put there.
void init_field_value(FieldValue& value, std::string& buffer, std::size_t size) {
  value = FieldValue{};
  value.buffer = &buffer;
  value.size = size;
}

// An id that the form lacks is a programming mistake: the title's message number and the id are
// printed and the program aborts, so callers need no check.
const FieldItem& MenuDef::field(std::uint16_t id) const {
  for (const FieldItem& f : fields) {
    if (f.id == id) return f;
  }
  std::fprintf(stderr, "menu %u has no field %u\n", title, id);
  std::abort();
}

FieldItem& MenuDef::field(std::uint16_t id) {
  // The cast only removes the const added on this line, which lets both overloads share one
  // search.
  return const_cast<FieldItem&>(static_cast<const MenuDef&>(*this).field(id));
}

namespace {

// Packs the line into the high byte and the column into the low one: at(1, 46) is 256 + 46 = 302.
// A column above 255 would spill into the line.
constexpr std::uint16_t at(int line, int column) { return static_cast<std::uint16_t>((line << 8) | column); }

// `items` must not be empty, since its first item becomes the current one. For conversion_spec
// that is kSpecModify, with a count of 2.
MenuDef commands(std::uint16_t title, MenuKind kind, std::vector<CommandItem> items) {
  // The first id and the count are taken before the next line moves the items away.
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

// Makes a field without choices. Its value pointer stays null until a bind function from
// field_binding.cc sets it.
FieldItem text_like(std::uint16_t label, FieldType type, std::uint16_t id, std::uint16_t prompt, std::uint16_t position,
                    std::string_view help_key = {}) {
  return {label, type, 0, id, prompt, position, {}, nullptr, help_key};
}

// `current` is the choice selected at first. The field's own prompt is 0, as the entries in
// `choices` carry prompts themselves.
FieldItem choice_field(std::uint16_t label, std::span<const ChoiceEntry> choices, std::uint16_t current,
                       std::uint16_t id, std::uint16_t position, std::string_view help_key = {}) {
  return {label, FieldType::kChoice, current, id, 0, position, choices, nullptr, help_key};
}

}  // namespace

// The pointers lead into this very set, so they do not follow a copy or a moved set. A new menu
// has to be listed here and the array size raised, or place_menus would pass it by.
std::array<MenuDef*, 14> MenuSet::table() {
  return {&which_spec,  &spec_edit,  &library_name, &conversion_spec, &help, &logout, &admin,
          &which_style, &style_edit, &order,        &styles,          &add,  &del,    &usernames};
}

MenuSet make_menus() {
  using F = FieldType;
  using namespace msg;
  // The designated initializers must keep the order in which MenuSet declares its members. Help
  // keys mostly grow along the menu path: "CASM" belongs to the Modify command of the styles menu,
  // "CASM0" to the pick of a style and "CASM1" to the first field of its edit form. In the HELP
  // menu the items without a key are those that the help handler treats by id; the others open the
  // topic their key names.
  return MenuSet{
      .which_spec =
          form(kModify, {text_like(kWhichSpec, F::kListPick, field::kWhichSpec, kWhichSpecPrompt, at(0, 7), "CACM0")}),
      .spec_edit =
          form(kModify, {text_like(kName, F::kText, field::kSpecName, kSpecNamePrompt, at(0, 8), "CACM1"),
                         choice_field(kHidden, kYesNoChoices, choice::kNo, field::kSpecHidden, at(0, 46), "CACM2"),
                         choice_field(kReadOnly, kYesNoChoices, choice::kNo, field::kSpecReadOnly, at(1, 4), "CACM3"),
                         choice_field(kDelete, kYesNoChoices, choice::kNo, field::kSpecDelete, at(1, 46), "CACM4")}),
      .library_name = form(kConversionSpec, {text_like(kLibraryName, F::kFilePick, field::kLibraryName,
                                                       kLibraryNamePrompt, at(0, 16), "CAC0")}),
      .conversion_spec = commands(kConversionSpec, MenuKind::kCommands,
                                  {{kModify, command::kSpecModify, kModifySpecPrompt, "CACM"},
                                   {kSave, command::kSpecSave, kSaveSpecPrompt, "CACS"}}),
      .help = commands(kHelp, MenuKind::kHelp,
                       {{kNext, command::kHelpNext, kNextPrompt, {}},
                        {kPrev, command::kHelpPrevious, kPrevPrompt, {}},
                        {kLastError, command::kHelpLastError, kLastErrorPrompt, {}},
                        {kIntroduction, 4, kIntroductionPrompt, "A"},
                        {kApplications, 5, kApplicationsPrompt, "D"},
                        {kCommands, 6, kCommandsPrompt, "C"},
                        {kErrors, 7, kErrorsPrompt, "X"},
                        {kKeyboard, 8, kKeyboardPrompt, "AA"}}),
      .logout =
          form(kLogoutTitle, {text_like(kUser, F::kListPick, field::kLogoutUser, kLogOutUserPrompt, at(0, 7), "CAL0")}),
      .admin = commands(kAdmin, MenuKind::kCommands,
                        {{kStyles, command::kStyles, kStylesPrompt, "CAS"},
                         {kUserNames, command::kUserNames, kUserNamesPrompt, "CAU"},
                         {kQuit, command::kQuit, kQuitPrompt, "CAQ"},
                         {kLogOuts, command::kLogOuts, kLogOutsPrompt, "CAL"},
                         {kConversionSpec, command::kConversionSpec, kConversionSpecPrompt, "CAC"}}),
      .which_style = form(
          kModify, {text_like(kWhichStyle, F::kListPick, field::kWhichStyle, kSelectStylePrompt, at(0, 7), "CASM0")}),
      // Without -tooltech some of these fields are hidden; the styles editor
      // names them (by id, so their place here does not matter).
      .style_edit = form(kModify,
                         {choice_field(kAutostyle, kYesNoChoices, choice::kNo, field::kAutostyle, at(0, 7), "CASM1"),
                          text_like(kCategory, F::kListPick, field::kCategory, kCategoryPrompt, at(0, 30), "CASM2"),
                          text_like(kMinLength, F::kNumber, field::kMinLength, kMinLengthPrompt, at(1, 10), "CASM3"),
                          text_like(kMaxLength, F::kNumber, field::kMaxLength, kMaxLengthPrompt, at(1, 32), "CASM4"),
                          text_like(kName, F::kText, field::kStyleName, kStyleNamePrompt, at(1, 48), "CASM5"),
                          choice_field(kDelete, kYesNoChoices, choice::kNo, field::kStyleDelete, at(2, 10), "CASM6"),
                          text_like(kType, F::kNumber, field::kStyleType, kTypePrompt, at(2, 34), "CASM7")},
                         MenuKind::kWideForm, 3),
      .order = form(kOrder,
                    {text_like(kStyle, F::kListPick, field::kOrderMove, kSelectStylePrompt, at(0, 15), "????"),
                     choice_field(kNoLabel, kBeforeAfterChoices, choice::kAfter, field::kOrderPlace, at(1, 0), "????"),
                     text_like(kStyle, F::kListPick, field::kOrderTarget, kSelectStylePrompt, at(1, 15), "????")}),
      .styles = commands(kStyles, MenuKind::kCommands,
                         {{kModify, command::kStyleModify, kModifyStylePrompt, "CASM"},
                          {kOrder, command::kStyleOrder, kOrderPrompt, "CASO"},
                          {kSave, command::kStyleSave, kSaveStylesPrompt, "CASS"}}),
      .add = form(kAdd, {text_like(kName, F::kText, field::kAddName, kAddNamePrompt, at(0, 5), "CAUA0"),
                         text_like(kPassword, F::kText, field::kAddPassword, kAddPasswordPrompt, at(1, 1), "CAUA1")}),
      .del = form(kDelete, {text_like(kUser, F::kListPick, field::kDeleteUser, kDeleteUserPrompt, at(0, 7), "CAUD0")}),
      .usernames = commands(
          kUsernamesTitle, MenuKind::kCommands,
          {{kAdd, command::kAddUser, kAddPrompt, "CAUA"}, {kDelete, command::kDeleteUser, kDeletePrompt, "CAUD"}}),
  };
}

void place_menus(MenuSet& menus, int rows) {
  // Leaves two rows free below each menu: on 25 rows a form of 2 lines starts at row 21 and one of
  // 3 lines at row 20, and both end at row 22. The result depends on `rows`, so a new screen
  // height needs another call.
  for (MenuDef* menu : menus.table()) menu->row = rows - menu->lines - 2;
}

}  // namespace bk
