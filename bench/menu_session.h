// A session's menus on a terminal in memory, as the editors run them: for
// the benchmarks that open editors.
#pragma once

#include "runtime/drive/platform.h"
#include "runtime/terminal/memory_terminal.h"
#include "ui/menu_context.h"
#include "ui/menu_definitions.h"
#include "ui/menu_runner.h"

namespace bk {

struct MenuSession {
  MenuSession() { place_menus(menus, 25); }
  MemoryTerminal terminal{25, 80};
  MenuState menu_state;
  Screen screen{terminal, system_platform(), menu_state};
  MenuSet menus = make_menus();
  MenuContext context{system_platform(), screen, menus, false, [](int) {}};
};

}  // namespace bk
