/*
 * Writes an error's message to standard error; a number outside the table gives an empty line.
 */
#include "ui/error_reporter.h"

#include <cstdio>
#include <string>

#include "ui/error_help.h"

namespace bk {

void report_error_on_console(int error) {
  const std::string line = std::string(error_text(error)) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace bk
