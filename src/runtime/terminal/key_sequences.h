// Escape sequences that terminals send for keys their terminal description
// may not name: a TERM of one family on a terminal of another (xterm,
// tmux, screen, the Linux console, VT terminals) still has Home, End and
// F1 to F5.
#pragma once

#include <string_view>

#include "runtime/terminal/keys.h"

namespace bk {

// The key of the sequence whose bytes after the Esc are `sequence` (for
// example "[1~" or "OP"): kHome, kEnd, kHelp (F1), kPick (F2); kOther for
// F3 to F5 and for any sequence not known, which is no key here.
KeyCode key_of_sequence(std::string_view sequence);

}  // namespace bk
