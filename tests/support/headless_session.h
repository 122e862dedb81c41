// A whole menu session in memory: a scripted terminal, its screen, the menu
// set and the context, on any platform. For flows run where the fixture's
// own session cannot go (a child process that a crash test ends).
#pragma once

#include "runtime/memory_terminal.h"
#include "ui/menu_context.h"

namespace bk::test {

// A session of its own on `platform`, for a flow run in a child process.
struct HeadlessSession {
  explicit HeadlessSession(Platform& platform) : screen{terminal, platform} { place_menus(menus, 25); }

  MemoryTerminal terminal{25, 80};
  Screen screen;
  MenuSet menus = make_menus();
  MenuContext context{screen.platform(), screen, menus, false, [this](int error) { screen.show_message(error); }};
};

}  // namespace bk::test
