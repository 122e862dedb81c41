// How an operation tells the user about an error of the error-help table.
#pragma once

#include <functional>

namespace bk {

// Shows error `error` (1 to 10) to the user.
using ErrorReporter = std::function<void(int error)>;

// Before the screen exists an error goes to standard error as one line with
// its message text.
void report_error_on_console(int error);

}  // namespace bk
