// The menu service: runs a command menu or a form at its place at the
// bottom of the screen and calls the menu's handler back.
#pragma once

#include <functional>

#include "ui/menu_types.h"
#include "ui/screen.h"

namespace bk {

// A handler gets the menu, the event (0: the menu starts; 1: a command was
// chosen, the form accepted, or leaving was asked for) and the leave flag
// (with event 1: not 0 when the user asked to leave or cancelled). It
// answers -1 to keep the menu, 0 to end it; -1 at event 0 refuses the menu.
using MenuHandler = std::function<int(MenuDef& menu, int event, int leave)>;

inline constexpr int kMenuRefused = -1;
inline constexpr int kMenuAccepted = 0;  // a form accepted, or a command menu its handler ended
inline constexpr int kMenuLeft = 1;      // a form cancelled, or a menu left

// Runs `menu` until its handler lets it end. Modal and re-entrant: a
// handler may run another menu, which returns when that one ends.
int run_menu(Screen& screen, MenuDef& menu, const MenuHandler& handler);

}  // namespace bk
