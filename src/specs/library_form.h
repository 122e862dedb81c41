// The LIBRARY NAME form's handler: a pick of the *.lib files of the current
// directory.
#pragma once

#include <string>

#include "ui/menu_types.h"

namespace bk {

class LibraryForm {
 public:
  LibraryForm(int screen_rows, int screen_columns) : rows_(screen_rows), columns_(screen_columns) {}

  int handle(MenuDef& menu, int event, int leave);
  // The library chosen, once the form was accepted.
  const std::string& library_name() const { return name_; }

 private:
  int rows_;
  int columns_;
  std::string name_;
  FieldValue value_;
};

}  // namespace bk
