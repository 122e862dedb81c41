#include "ui/dialogs.h"

#include "ui/message_catalogue.h"

namespace bk {

bool leave_without_saving(Screen& screen) { return screen.ask_key(message_text(msg::kQuitWithoutSaving)) != 'N'; }

bool lock_with_retry(Screen& screen, const std::function<bool()>& try_lock) {
  while (!try_lock()) {
    const char key = screen.ask_key(message_text(msg::kLockRetry));
    if (key == 'N' || key == Screen::kNoKey) return false;
    screen.present();
  }
  return true;
}

std::optional<HandlerResult> start_or_leave_table_editor(Screen& screen, MenuEvent event, bool leave, bool& unsaved) {
  if (event == MenuEvent::kStart) {
    unsaved = false;
    return HandlerResult::kRun;
  }
  if (!leave) return std::nullopt;
  // Unsaved edits are lost when the editor ends: ask first.
  return !unsaved || leave_without_saving(screen) ? HandlerResult::kEnd : HandlerResult::kStay;
}

}  // namespace bk
