// The two questions that several editors ask, each in one place, and the
// start and end of a table editor's menu that asks one of them.
#pragma once

#include <functional>
#include <optional>

#include "ui/menu_runner.h"
#include "ui/screen.h"

namespace bk {

// Message 2, when a menu with unsaved edits is left: true to leave and
// drop them (Y, or input that has ended), false to stay (N or Esc); any
// other key is ignored and the question stays.
[[nodiscard]] bool leave_without_saving(Screen& screen);

// Runs `try_lock` until it succeeds, asking message 3 after each refusal:
// N gives up, any other key brings the screen up to date and tries again.
// True once the lock is held; false when the user gave up or the input
// ended (then nothing is asked again).
[[nodiscard]] bool lock_with_retry(Screen& screen, const std::function<bool()>& try_lock);

// What the menu of a table editor (STYLES, CONVERSION SPEC) answers at its
// start and when it is left, alike in both: at the start nothing is
// unsaved; leaving with unsaved edits asks message 2 first. Nothing for a
// chosen command, which is the editor's own.
std::optional<HandlerResult> start_or_leave_table_editor(Screen& screen, MenuEvent event, bool leave, bool& unsaved);

}  // namespace bk
