#include "specs/library_form.h"

namespace bk {
namespace {

constexpr std::size_t kMaxLibraryName = 64;

}  // namespace

int LibraryForm::handle(MenuDef& menu, int event, int /*leave*/) {
  if (event != 0) return 0;
  name_.clear();
  init_field_value(value_, name_, kMaxLibraryName);
  value_.pattern = "*.lib";
  value_.window_rows = rows_ - 4;
  value_.window_columns = columns_;
  menu.fields.front().value = &value_;
  return 0;
}

}  // namespace bk
