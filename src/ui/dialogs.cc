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

}  // namespace bk
