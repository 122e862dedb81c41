/*
 * Checks the menus that make_menus builds against a table written out by hand, from titles and
 * sizes down to the help key and position of a field. The main test walks the table and compares
 * each menu with its row item by item, gathering ids as it goes, so an id must be unique across
 * the whole set and not just within its menu. Further tests cover the order of table(), the rows
 * place_menus chooses for a screen height, and the field:: constants that look fields up by id.
 */
#include "ui/menu_definitions.h"

#include <gtest/gtest.h>

#include <set>

#include "ui/message_catalogue.h"

namespace bk {
namespace {

// One struct serves commands and form fields alike. Command rows stop after key; the other members
// keep their defaults, and the command branch of the test does not look at them.
struct Item {
  int id;
  std::string_view text;  // command name or field label
  std::string_view key;
  int line = 0, column = 0;  // fields only
  FieldType type = FieldType::kText;
  int prompt = 0;
  // The id of a choice, not its position: 10 is the second of kYesNoChoices and 12 the second of
  // kBeforeAfterChoices. It is compared for kChoice fields only.
  int default_choice = 0;
};

struct Expected {
  // A pointer to member, so that the table can name a menu before the set exists; set.*e.menu then
  // reaches it.
  MenuDef MenuSet::*menu;
  std::string_view title;
  MenuKind kind;
  int lines;
  std::vector<Item> items;
};

using F = FieldType;

TEST(MenuDefinitions, EveryMenuAsSpecified) {
  const Expected menus[] = {
      {&MenuSet::admin,
       "ADMIN",
       MenuKind::kCommands,
       2,
       {{13, "STYLES", "CAS"},
        {14, "USER NAMES", "CAU"},
        {15, "QUIT", "CAQ"},
        {16, "LOG OUTS", "CAL"},
        {17, "CONVERSION SPEC", "CAC"}}},
      {&MenuSet::usernames, "USERNAMES", MenuKind::kCommands, 2, {{18, "ADD", "CAUA"}, {19, "DELETE", "CAUD"}}},
      {&MenuSet::add,
       "ADD",
       MenuKind::kForm,
       2,
       {{22, "NAME", "CAUA0", 0, 5, F::kText, 59}, {23, "PASSWORD", "CAUA1", 1, 1, F::kText, 61}}},
      {&MenuSet::del, "DELETE", MenuKind::kForm, 2, {{20, "USER", "CAUD0", 0, 7, F::kListPick, 55}}},
      {&MenuSet::logout, "LOGOUT", MenuKind::kForm, 2, {{21, "USER", "CAL0", 0, 7, F::kListPick, 56}}},
      {&MenuSet::styles,
       "STYLES",
       MenuKind::kCommands,
       2,
       {{32, "MODIFY", "CASM"}, {33, "ORDER", "CASO"}, {34, "SAVE", "CASS"}}},
      {&MenuSet::which_style, "MODIFY", MenuKind::kForm, 2, {{38, "WHICH STYLE", "CASM0", 0, 7, F::kListPick, 78}}},
      {&MenuSet::style_edit,
       "MODIFY",
       MenuKind::kWideForm,
       3,
       {{39, "AUTOSTYLE", "CASM1", 0, 7, F::kChoice, 0, 10},
        {40, "CATEGORY", "CASM2", 0, 30, F::kListPick, 83},
        {41, "MINLEN", "CASM3", 1, 10, F::kNumber, 85},
        {42, "MAXLEN", "CASM4", 1, 32, F::kNumber, 87},
        {43, "NAME", "CASM5", 1, 48, F::kText, 88},
        {44, "DELETE", "CASM6", 2, 10, F::kChoice, 0, 10},
        {45, "TYPE", "CASM7", 2, 34, F::kNumber, 90}}},
      {&MenuSet::order,
       "ORDER",
       MenuKind::kForm,
       2,
       {{35, "STYLE", "????", 0, 15, F::kListPick, 78},
        {36, "", "????", 1, 0, F::kChoice, 0, 12},
        {37, "STYLE", "????", 1, 15, F::kListPick, 78}}},
      {&MenuSet::library_name,
       "CONVERSION SPEC",
       MenuKind::kForm,
       2,
       {{24, "LIBRARY NAME", "CAC0", 0, 16, F::kFilePick, 63}}},
      {&MenuSet::conversion_spec,
       "CONVERSION SPEC",
       MenuKind::kCommands,
       2,
       {{25, "MODIFY", "CACM"}, {26, "SAVE", "CACS"}}},
      {&MenuSet::which_spec, "MODIFY", MenuKind::kForm, 2, {{27, "WHICH SPEC", "CACM0", 0, 7, F::kListPick, 69}}},
      {&MenuSet::spec_edit,
       "MODIFY",
       MenuKind::kForm,
       2,
       {{28, "NAME", "CACM1", 0, 8, F::kText, 70},
        {29, "HIDDEN", "CACM2", 0, 46, F::kChoice, 0, 10},
        {30, "READONLY", "CACM3", 1, 4, F::kChoice, 0, 10},
        {31, "DELETE", "CACM4", 1, 46, F::kChoice, 0, 10}}},
      {&MenuSet::help,
       "HELP",
       MenuKind::kHelp,
       2,
       {{1, "NEXT", ""},
        {2, "PREV", ""},
        {3, "LAST ERROR", ""},
        {4, "INTRODUCTION", "A"},
        {5, "APPLICATIONS", "D"},
        {6, "COMMANDS", "C"},
        {7, "ERRORS", "X"},
        {8, "KEYBOARD", "AA"}}},
  };
  MenuSet set = make_menus();
  std::set<int> ids;
  for (const Expected& e : menus) {
    const MenuDef& m = set.*e.menu;
    SCOPED_TRACE(std::string(e.title));
    EXPECT_EQ(message_text(m.title), e.title);
    EXPECT_EQ(m.kind, e.kind);
    EXPECT_EQ(m.lines, e.lines);
    EXPECT_EQ(m.width, 80);
    EXPECT_EQ(m.count, e.items.size());
    EXPECT_EQ(m.current_id, e.items.front().id);
    // This has to stop the test on a mismatch, because the loop below indexes commands or fields
    // by i and would run past the end.
    ASSERT_EQ(m.item_count(), e.items.size());
    for (std::size_t i = 0; i < e.items.size(); ++i) {
      const Item& x = e.items[i];
      EXPECT_TRUE(ids.insert(x.id).second) << "id used twice: " << x.id;
      if (m.is_command_menu()) {
        EXPECT_EQ(m.commands[i].id, x.id);
        EXPECT_EQ(message_text(m.commands[i].name), x.text);
        EXPECT_EQ(m.commands[i].help_key, x.key);
      } else {
        const FieldItem& f = m.fields[i];
        EXPECT_EQ(f.id, x.id);
        EXPECT_EQ(message_text(f.label), x.text);
        EXPECT_EQ(f.help_key, x.key);
        EXPECT_EQ(f.line(), x.line);
        EXPECT_EQ(f.column(), x.column);
        EXPECT_EQ(f.type, x.type);
        EXPECT_EQ(f.prompt, x.prompt);
        if (x.type == F::kChoice) EXPECT_EQ(f.current_choice, x.default_choice);
      }
    }
  }
  // The rows hold 41 distinct ids, 1 to 8 and 13 to 45. The gap, 9 to 12, belongs to the choices,
  // which are not menu items and so are added as 4.
  EXPECT_EQ(ids.size() + 4, 45u) << "ids 1 to 45, the four choices included";
  EXPECT_EQ(kYesNoChoices[0].id, 9);
  EXPECT_EQ(kYesNoChoices[1].id, 10);
  EXPECT_EQ(message_text(kBeforeAfterChoices[0].description), "Before the selected location");
  EXPECT_EQ(kBeforeAfterChoices[1].id, 12);
}

TEST(MenuDefinitions, TableOrderAndPlacementAtTheBottom) {
  MenuSet set = make_menus();
  const auto table = set.table();
  EXPECT_EQ(table.front(), &set.which_spec);
  EXPECT_EQ(table[4], &set.help);
  EXPECT_EQ(table[6], &set.admin);
  EXPECT_EQ(table.back(), &set.usernames);
  // The table holds pointers into set, so the new rows show through it without fetching it again.
  place_menus(set, 25);
  // The expected rows leave two screen rows below a menu: 25 - 2 - 2 = 21 for two lines, and 25 -
  // 3 - 2 = 20 for style_edit with its three. At 40 rows, admin lands on 40 - 2 - 2 = 36.
  for (const MenuDef* m : table) EXPECT_EQ(m->row, m == &set.style_edit ? 20 : 21);
  place_menus(set, 40);
  EXPECT_EQ(set.admin.row, 36);
}

}  // namespace
}  // namespace bk

namespace bk {
namespace {

// The field ids the handlers bind by name must be the fields they mean.
TEST(MenuDefinitions, NamedFieldIdsFindTheirFields) {
  MenuSet m = make_menus();
  const struct {
    MenuDef* form;
    std::uint16_t id;
    std::string_view label;
  } fields[] = {
      {&m.del, field::kDeleteUser, "USER"},
      {&m.logout, field::kLogoutUser, "USER"},
      {&m.add, field::kAddName, "NAME"},
      {&m.add, field::kAddPassword, "PASSWORD"},
      {&m.library_name, field::kLibraryName, "LIBRARY NAME"},
      {&m.which_spec, field::kWhichSpec, "WHICH SPEC"},
      {&m.spec_edit, field::kSpecName, "NAME"},
      {&m.spec_edit, field::kSpecHidden, "HIDDEN"},
      {&m.spec_edit, field::kSpecReadOnly, "READONLY"},
      {&m.spec_edit, field::kSpecDelete, "DELETE"},
      {&m.order, field::kOrderMove, "STYLE"},
      {&m.order, field::kOrderPlace, ""},
      {&m.order, field::kOrderTarget, "STYLE"},
      {&m.which_style, field::kWhichStyle, "WHICH STYLE"},
      {&m.style_edit, field::kAutostyle, "AUTOSTYLE"},
      {&m.style_edit, field::kCategory, "CATEGORY"},
      {&m.style_edit, field::kMinLength, "MINLEN"},
      {&m.style_edit, field::kMaxLength, "MAXLEN"},
      {&m.style_edit, field::kStyleName, "NAME"},
      {&m.style_edit, field::kStyleDelete, "DELETE"},
      {&m.style_edit, field::kStyleType, "TYPE"},
  };
  for (const auto& f : fields) {
    EXPECT_EQ(f.form->field(f.id).id, f.id);
    // The id check alone would pass for a constant that named some other field of the same form,
    // so the label is compared too.
    EXPECT_EQ(message_text(f.form->field(f.id).label), f.label) << f.id;
  }
  // kOrderMove and kOrderTarget both carry the label STYLE, so swapped constants would pass the
  // loop; their lines tell them apart.
  EXPECT_EQ(m.order.field(field::kOrderMove).line(), 0);
  EXPECT_EQ(m.order.field(field::kOrderTarget).line(), 1);
  // admin is a command menu without fields, so the lookup must end the process with this message.
  // EXPECT_DEATH runs the statement in a child process, and the test itself goes on.
  EXPECT_DEATH(m.admin.field(field::kAddName), "has no field");
}

}  // namespace
}  // namespace bk
