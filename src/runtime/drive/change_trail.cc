#include "runtime/drive/change_trail.h"

#include "runtime/text/paths.h"
#include "runtime/text/text_format.h"

namespace bk {

std::string trail_name(std::string_view name) {
  // Quoted, so a quote inside is escaped too: a name never ends early.
  std::string escaped = escape_text(name);
  for (std::size_t at = 0; (at = escaped.find('\'', at)) != std::string::npos; at += 4) escaped.replace(at, 1, "\\x27");
  return "'" + escaped + "'";
}

std::string trail_path(Platform& platform, const std::string& path) {
  if (!path.empty() && path.front() == '/') return escape_text(path);
  std::string here = platform.current_directory();
  if (here.empty()) return escape_text(path);
  return escape_text(join_path(here, path.rfind("./", 0) == 0 ? path.substr(2) : path));
}

}  // namespace bk
