// The LIBRARY NAME form: a pick of the *.lib files of the current
// directory, for one run of the form.
#pragma once

#include <string>

#include "ui/menu_context.h"
#include "ui/menu_runner.h"

namespace bk {

class LibraryForm {
 public:
  explicit LibraryForm(MenuContext& context) : context_(context) {}

  HandlerResult library_form_handler(MenuDef& menu, MenuEvent event, bool leave);
  // The library chosen, once the form was accepted.
  const std::string& library_name() const { return name_; }

 private:
  MenuContext& context_;
  std::string name_;
};

}  // namespace bk
