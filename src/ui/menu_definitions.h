// The program's fourteen menus and its two choice lists.
#pragma once

#include <array>
#include <cstdint>

#include "ui/menu_types.h"

namespace bk {

namespace choice {
inline constexpr std::uint16_t kYes = 9, kNo = 10, kBefore = 11, kAfter = 12;
}

namespace command {
inline constexpr std::uint16_t kHelpNext = 1, kHelpPrevious = 2, kHelpLastError = 3;
inline constexpr std::uint16_t kStyles = 13, kUserNames = 14, kQuit = 15, kLogOuts = 16, kConversionSpec = 17;
inline constexpr std::uint16_t kAddUser = 18, kDeleteUser = 19;
inline constexpr std::uint16_t kSpecModify = 25, kSpecSave = 26;
inline constexpr std::uint16_t kStyleModify = 32, kStyleOrder = 33, kStyleSave = 34;
}  // namespace command

extern const std::array<ChoiceEntry, 2> kYesNoChoices;
extern const std::array<ChoiceEntry, 2> kBeforeAfterChoices;

// One run's copy of the menus: the program changes rows, counts, current
// ids, current choices and value pointers while it runs.
struct MenuSet {
  MenuDef which_spec, spec_edit, library_name, conversion_spec, help, logout, admin, which_style, style_edit,
      order, styles, add, del, usernames;

  // The menu table, in its fixed order.
  std::array<MenuDef*, 14> table();
};

MenuSet make_menus();

// Puts every menu at the bottom of a screen of `rows` rows, above the
// status line and the prompt line.
void place_menus(MenuSet& menus, int rows);

}  // namespace bk
