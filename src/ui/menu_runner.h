// The menu service: runs a command menu or a form at its place at the
// bottom of the screen and calls the menu's handler back.
#pragma once

#include <functional>

#include "ui/menu_types.h"
#include "ui/screen.h"

namespace bk {

// When a handler is called.
enum class MenuEvent {
  kStart,  // the menu is about to show: the handler prepares it
  kDone,   // a command was chosen, the form accepted, or leaving was asked for
};

// What a handler answers.
enum class HandlerResult : int {
  // At kStart:
  kRun,     // the menu runs
  kRefuse,  // the menu is refused and does not run; its failure has been shown
  // At kDone:
  kStay,  // the menu stays
  kEnd,   // the menu ends
};

// A handler gets the menu, the event and, with kDone, whether the user
// asked to leave (or cancelled the form) rather than chose or accepted.
using MenuHandler = std::function<HandlerResult(MenuDef& menu, MenuEvent event, bool leave)>;

// How a run of a menu ended.
enum class MenuOutcome {
  kRefused,   // the handler refused the menu at kStart
  kAccepted,  // a form accepted, or a command menu that its handler ended
  kLeft,      // a form cancelled, a menu left, or the input ended
};

// Runs `menu` until its handler lets it end. Modal and re-entrant: a
// handler may run another menu, which returns when that one ends. When the
// input ends (a hang-up or a signal) every menu ends at once without
// calling its handler. After a form ends, its fields are unbound from their
// FieldValue records, so no record keeps a buffer that may go away.
MenuOutcome run_menu(Screen& screen, MenuDef& menu, const MenuHandler& handler);

// A member function as a handler: `owner` must outlive the run.
template <class Owner>
MenuHandler member_handler(Owner& owner, HandlerResult (Owner::*method)(MenuDef&, MenuEvent, bool)) {
  return [&owner, method](MenuDef& menu, MenuEvent event, bool leave) { return (owner.*method)(menu, event, leave); };
}

template <class Owner>
MenuOutcome run_menu(Screen& screen, MenuDef& menu, Owner& owner,
                     HandlerResult (Owner::*method)(MenuDef&, MenuEvent, bool)) {
  return run_menu(screen, menu, member_handler(owner, method));
}

}  // namespace bk
