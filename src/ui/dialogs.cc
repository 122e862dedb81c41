#include "ui/dialogs.h"

#include "ui/message_catalogue.h"

namespace bk {

bool leave_without_saving(Screen& screen) {
  // Only Y throws the edits away: Esc means "go back" everywhere, and a key
  // pressed out of habit must never lose an administrator's work.
  for (;;) {
    const char key = screen.ask_key(message_text(msg::kQuitWithoutSaving));
    if (key == 'Y' || key == Screen::kNoKey) return true;
    if (key == 'N' || key == Screen::kEscapeKey) return false;
  }
}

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
