// What every handler of the interactive session reaches: made once when
// the session starts, and handed to each editor it runs.
#pragma once

#include <string>

#include "runtime/drive/platform.h"
#include "ui/error_reporter.h"
#include "ui/menu_definitions.h"
#include "ui/screen.h"

namespace bk {

struct MenuContext {
  Platform& platform;
  Screen& screen;
  MenuSet& menus;
  bool tooltech = false;  // every item and field is offered
  // Shows an error of the error-help table on the screen, once, where the
  // failure was found.
  ErrorReporter report;
  // The ADD form's NAME, which the DELETE form's pick shares: kept for the
  // whole run, so a form starts with the name used last.
  std::string user_name;
};

}  // namespace bk
