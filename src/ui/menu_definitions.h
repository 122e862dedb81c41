// The program's fourteen menus and its two choice lists.
#pragma once

#include <array>
#include <cstdint>

#include "ui/menu_types.h"

namespace bk {

namespace choice {
inline constexpr std::uint16_t kYes = 9, kNo = 10, kBefore = 11, kAfter = 12;
constexpr std::uint16_t yes_or_no(bool yes) { return yes ? kYes : kNo; }
}  // namespace choice

namespace command {
inline constexpr std::uint16_t kHelpNext = 1, kHelpPrevious = 2, kHelpLastError = 3;
inline constexpr std::uint16_t kStyles = 13, kUserNames = 14, kQuit = 15, kLogOuts = 16, kConversionSpec = 17;
inline constexpr std::uint16_t kAddUser = 18, kDeleteUser = 19;
inline constexpr std::uint16_t kSpecModify = 25, kSpecSave = 26;
inline constexpr std::uint16_t kStyleModify = 32, kStyleOrder = 33, kStyleSave = 34;
}  // namespace command

// The fields of the forms, by id.
namespace field {
inline constexpr std::uint16_t kDeleteUser = 20, kLogoutUser = 21, kAddName = 22, kAddPassword = 23;
inline constexpr std::uint16_t kLibraryName = 24;
inline constexpr std::uint16_t kWhichSpec = 27, kSpecName = 28, kSpecHidden = 29, kSpecReadOnly = 30, kSpecDelete = 31;
inline constexpr std::uint16_t kOrderMove = 35, kOrderPlace = 36, kOrderTarget = 37;
inline constexpr std::uint16_t kWhichStyle = 38, kAutostyle = 39, kCategory = 40, kMinLength = 41, kMaxLength = 42,
                               kStyleName = 43, kStyleDelete = 44, kStyleType = 45;
}  // namespace field

extern const std::array<ChoiceEntry, 2> kYesNoChoices;
extern const std::array<ChoiceEntry, 2> kBeforeAfterChoices;

// One run's copy of the menus: the program changes rows, counts, current
// ids, current choices and value pointers while it runs. Choices a form
// keeps between its runs (the ORDER form's BEFORE/AFTER) stay here.
struct MenuSet {
  MenuDef which_spec, spec_edit, library_name, conversion_spec, help, logout, admin, which_style, style_edit, order,
      styles, add, del, usernames;
  // The FieldValue records 1 to 5 that the forms share, one form at a time.
  std::array<FieldValue, 5> values{};

  // The menu table, in its fixed order.
  std::array<MenuDef*, 14> table();
  // Record `number`, 1 to 5.
  FieldValue& value(int number) { return values.at(static_cast<std::size_t>(number - 1)); }
};

MenuSet make_menus();

// Puts every menu at the bottom of a screen of `rows` rows, above the
// status line and the prompt line.
void place_menus(MenuSet& menus, int rows);

}  // namespace bk
