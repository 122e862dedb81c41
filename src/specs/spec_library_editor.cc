#include "specs/spec_library_editor.h"

#include "ui/program_texts.h"

#include <algorithm>

#include "ui/dialogs.h"
#include "ui/field_binding.h"

namespace bk {
namespace {

constexpr std::size_t kNameChars = 24;

// The cast is needed because the operators work in int. Flags 5 with flag 1 off become 4; the
// other bits stay.
void set_flag(std::uint16_t& flags, std::uint16_t flag, bool on) {
  flags = static_cast<std::uint16_t>(on ? flags | flag : flags & ~flag);
}

}  // namespace

void edit_spec_library(MenuContext& context, const std::string& library_name) {
  std::string why;
  std::optional<SpecLibraryVisit> visit = SpecLibraryVisit::open(context.platform, library_name, context.report, &why);
  if (!visit) {
    // Error 2's words name no file: which one, and why, on the next line.
    if (!why.empty()) {
      context.screen.notice(library_not_opened_notice(library_name, why));
      context.screen.read_key();
    }
    return;
  }
  SpecLibraryEditor editor(context, *visit);
  run_menu(context.screen, context.menus.conversion_spec, editor, &SpecLibraryEditor::spec_menu_handler);
}

HandlerResult SpecLibraryEditor::spec_menu_handler(MenuDef& menu, MenuEvent event, bool leave) {
  if (event == MenuEvent::kStart) name_buffer_.clear();
  if (const auto answer = start_or_leave_table_editor(context_.screen, event, leave, visit_.unsaved)) return *answer;
  switch (menu.current_id) {
    case command::kSpecModify: modify(); break;
    case command::kSpecSave:
      // A failure has been shown; what took the save lock's name is told.
      if (const std::optional<std::string> notice = visit_.save() ? std::nullopt : visit_.lock_refusal_notice()) {
        context_.screen.notice(*notice);
        context_.screen.read_key();
      }
      break;
    default: break;
  }
  return HandlerResult::kStay;
}

void SpecLibraryEditor::modify() {
  Screen& screen = context_.screen;
  MenuSet& menus = context_.menus;
  // Both tests are needed: the form can be accepted with a name that matches no entry.
  if (run_menu(screen, menus.which_spec, *this, &SpecLibraryEditor::which_spec_handler) != MenuOutcome::kAccepted ||
      !selected_) {
    return;
  }
  if (run_menu(screen, menus.spec_edit, *this, &SpecLibraryEditor::spec_edit_handler) == MenuOutcome::kAccepted) {
    visit_.unsaved = true;  // also when nothing was changed
  }
}

HandlerResult SpecLibraryEditor::which_spec_handler(MenuDef& menu, MenuEvent event, bool leave) {
  const auto& entries = visit_.entries;
  if (event == MenuEvent::kStart) {
    names_.clear();
    names_.reserve(entries.size());
    for (const SpecEntry& e : entries) names_.push_back(e.name);
    const Screen& screen = context_.screen;
    bind_list_pick(menu, field::kWhichSpec, context_.menus.value(1), name_buffer_, kNameChars, names_,
                   pick_window_above_menu(screen));
    return HandlerResult::kRun;
  }
  selected_.reset();
  if (!leave) {
    // The first of that name in directory order; none is no error.
    const auto it =
        std::find_if(entries.begin(), entries.end(), [&](const SpecEntry& e) { return e.name == name_buffer_; });
    if (it != entries.end()) selected_ = static_cast<std::size_t>(it - entries.begin());
  }
  return HandlerResult::kEnd;
}

HandlerResult SpecLibraryEditor::spec_edit_handler(MenuDef& menu, MenuEvent event, bool leave) {
  // Needs selected_ to be set on every event, which modify() checks before it runs this form.
  SpecEntry& entry = visit_.entries[*selected_];
  if (event == MenuEvent::kStart) {
    // A stored name longer than can be typed shows and stays whole.
    name_buffer_ = entry.name;
    bind_text_field(menu, field::kSpecName, context_.menus.value(1), name_buffer_, kNameChars);
    menu.field(field::kSpecHidden).current_choice = choice::yes_or_no((entry.flags & kSpecHidden) != 0);
    menu.field(field::kSpecReadOnly).current_choice = choice::yes_or_no((entry.flags & kSpecReadOnly) != 0);
    menu.field(field::kSpecDelete).current_choice = choice::yes_or_no((entry.flags & kSpecDeleted) != 0);
    return HandlerResult::kRun;
  }
  // Leaving returns before the entry is written, so what was typed stays in name_buffer_ only.
  if (leave) return HandlerResult::kEnd;
  // Nothing is checked: an empty name, or another specification's, is kept
  // as typed. The third attribute bit is neither shown nor changed.
  entry.name = name_buffer_;
  set_flag(entry.flags, kSpecHidden, menu.field(field::kSpecHidden).current_choice == choice::kYes);
  set_flag(entry.flags, kSpecReadOnly, menu.field(field::kSpecReadOnly).current_choice == choice::kYes);
  set_flag(entry.flags, kSpecDeleted, menu.field(field::kSpecDelete).current_choice == choice::kYes);
  return HandlerResult::kEnd;
}

}  // namespace bk
