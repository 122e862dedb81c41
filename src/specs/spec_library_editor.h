// The spec library editor's menus: the CONVERSION SPEC menu (MODIFY, SAVE)
// with the WHICH SPEC and spec edit forms, run on one visit of a library.
// Edits change only the directory in memory until SAVE writes the library.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "specs/spec_library_visit.h"
#include "ui/menu_context.h"
#include "ui/menu_runner.h"

namespace bk {

class SpecLibraryEditor {
 public:
  SpecLibraryEditor(MenuContext& context, SpecLibraryVisit& visit) : context_(context), visit_(visit) {}

  HandlerResult spec_menu_handler(MenuDef& menu, MenuEvent event, bool leave);
  HandlerResult which_spec_handler(MenuDef& menu, MenuEvent event, bool leave);
  HandlerResult spec_edit_handler(MenuDef& menu, MenuEvent event, bool leave);

 private:
  void modify();

  MenuContext& context_;
  SpecLibraryVisit& visit_;
  std::vector<std::string> names_;  // the pick's list, in directory order, deleted ones too
  // The WHICH SPEC pick and the NAME field: emptied when the menu starts,
  // so MODIFY starts with the name picked or edited last.
  std::string name_buffer_;
  std::optional<std::size_t> selected_;
};

// Opens the library `library_name` (relative to the current directory) and
// runs the CONVERSION SPEC menu on it until it is left; a library that
// cannot be opened is reported and nothing else happens.
void edit_spec_library(MenuContext& context, const std::string& library_name);

}  // namespace bk
