// The two questions that several editors ask, each in one place.
#pragma once

#include <functional>

#include "ui/screen.h"

namespace bk {

// Message 2, when a menu with unsaved edits is left: true to leave and
// drop them (any key but N, or input that has ended), false to stay.
[[nodiscard]] bool leave_without_saving(Screen& screen);

// Runs `try_lock` until it succeeds, asking message 3 after each refusal:
// N gives up, any other key brings the screen up to date and tries again.
// True once the lock is held; false when the user gave up or the input
// ended (then nothing is asked again).
[[nodiscard]] bool lock_with_retry(Screen& screen, const std::function<bool()>& try_lock);

}  // namespace bk
