#include "specs/library_form.h"

#include "ui/field_binding.h"

namespace bk {
namespace {

constexpr std::size_t kMaxLibraryName = 64;

}  // namespace

HandlerResult LibraryForm::library_form_handler(MenuDef& menu, MenuEvent event, bool /*leave*/) {
  if (event != MenuEvent::kStart) return HandlerResult::kEnd;
  name_.clear();
  const Screen& screen = context_.screen;
  bind_file_pick(menu, field::kLibraryName, context_.menus.value(1), name_, kMaxLibraryName, "*.lib",
                 pick_window_above_menu(screen));
  return HandlerResult::kRun;
}

}  // namespace bk
