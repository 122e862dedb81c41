#include "users/user_file_search.h"

#include "runtime/paths.h"
#include "users/user_file_format.h"

namespace bk {

std::optional<std::string> find_user_file(Platform& platform, std::string_view program_name, std::string* passed_over) {
  // A candidate that may be used; else one that is there is noted.
  const auto usable = [&](const std::string& candidate) {
    if (platform.can_read_write(candidate)) return true;
    if (passed_over != nullptr && passed_over->empty() && platform.info_of(candidate)) *passed_over = candidate;
    return false;
  };
  const std::string program_directory = split_path(program_name).directory;
  if (!program_directory.empty()) {
    std::string candidate = join_path(program_directory, kUserFileName);
    if (usable(candidate)) return candidate;
  }
  std::string bare(kUserFileName);
  if (usable(bare)) return bare;

  const std::optional<std::string> path = platform.environment("PATH");
  if (!path) return std::nullopt;
  // Every element counts, an empty one too (the current directory), but the
  // separator that ends the text adds no element after it.
  std::string_view rest = *path;
  while (!rest.empty()) {
    const auto separator = rest.find(':');
    const std::string_view element = rest.substr(0, separator);
    std::string candidate = join_path(element, kUserFileName);
    if (usable(candidate)) return candidate;
    if (separator == std::string_view::npos) break;
    rest.remove_prefix(separator + 1);
  }
  return std::nullopt;
}

}  // namespace bk
