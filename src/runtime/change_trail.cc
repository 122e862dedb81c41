/*
 * Formats names and paths for log lines, escaping last so that bytes taken from the current
 * directory are escaped too.
 */
#include "runtime/change_trail.h"

#include "runtime/paths.h"
#include "runtime/text_format.h"

namespace bk {

std::string trail_name(std::string_view name) { return "'" + escape_text(name) + "'"; }

std::string trail_path(Platform& platform, const std::string& path) {
  if (!path.empty() && path.front() == '/') return escape_text(path);
  std::string here = platform.current_directory();
  // With no current directory to be had, the path stays relative.
  if (here.empty()) return escape_text(path);
  return escape_text(join_path(here, path.rfind("./", 0) == 0 ? path.substr(2) : path));
}

}  // namespace bk
