// The interactive mode from the log-in of super to QUIT, on any terminal.
#pragma once

#include <string>

#include "app/status_line.h"
#include "runtime/drive/platform.h"
#include "runtime/terminal/terminal.h"
#include "runtime/text/status.h"
#include "ui/menu_context.h"
#include "ui/menu_definitions.h"
#include "ui/menu_runner.h"
#include "ui/screen.h"
#include "users/login.h"

namespace bk {

enum class SessionEnd {
  kQuit,         // QUIT was chosen
  kFatal,        // the log-in failed; `failure` has the words
  kInterrupted,  // the input ended: hang-up or a termination signal
};

struct SessionResult {
  SessionEnd end = SessionEnd::kQuit;
  Status failure = Status::ok();
};

// What the session needs of the command line.
struct SessionOptions {
  bool tooltech = false;  // every ADMIN item is offered
};

// The state of the ADMIN menu for one run of the program.
class AdminSession : public ScreenEvents {
 public:
  // `opened`: the user file as the search opened it, where it did.
  AdminSession(Platform& platform, Terminal& terminal, std::string user_file_path, const SessionOptions& options,
               std::string saved_directory, File opened = {});

  // Places the menus, logs super in (asking a stored password in a dialog),
  // trims the ADMIN menu and runs it until QUIT.
  SessionResult run();

  Screen& screen() { return screen_; }
  MenuSet& menus() { return menus_; }
  MenuContext& context() { return context_; }

  HandlerResult admin_menu_handler(MenuDef& menu, MenuEvent event, bool leave);

  // The status line; the menus and the help area placed for the screen's size.
  void before_present(Screen& screen) override { status_line_.draw(screen); }
  void after_resize(Screen& screen) override;

 private:
  void conversion_spec();
  // The menus and the help area placed for the screen's size.
  void place_for(const Screen& screen);

  Platform& platform_;
  MenuState state_;
  Screen screen_;
  StatusLine status_line_;
  MenuSet menus_;
  MenuContext context_;
  UserFile user_file_;  // the run's user file, checked at every open
  std::string saved_directory_;
  Login login_;
};

// Lowers the ADMIN menu's count: without -tooltech CONVERSION SPEC goes,
// and LOG OUTS too when the installation has no multi-user count.
void trim_admin_menu(MenuDef& admin, bool tooltech, std::uint8_t muser);

}  // namespace bk
