#include "users/user_file_search.h"

#include <cerrno>

#include "runtime/text/paths.h"
#include "users/user_file_format.h"

namespace bk {
namespace {

// Errors that say the candidate is no user file of this account's: none
// there, or one it may not use.
bool is_no_file(int error) { return error == ENOENT || error == ENOTDIR; }
bool is_not_allowed(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == EINVAL || error == ETXTBSY;
}

}  // namespace

UserFileSearch find_user_file(Platform& platform, std::string_view program_name) {
  UserFileSearch found;
  // True when the search ends at `candidate`: found, or the drive failed.
  const auto ends_at = [&](const std::string& candidate) {
    // The search's look is the run's first open: on a network drive every
    // call is a round trip.
    found.opened = File::open(platform, candidate, OpenMode::kReadWrite, Links::kRefuse);
    if (found.opened.is_open()) {
      found.path = candidate;
      return true;
    }
    const int error = found.opened.error();
    if (error == ELOOP) {
      // A link is looked through, as the search always has.
      if (!platform.can_read_write(candidate)) return false;
      found.path = candidate;
      return true;
    }
    if (is_no_file(error)) return false;
    if (is_not_allowed(error)) {
      // Named only where the file itself is there (not a directory shut).
      if (found.passed_over.empty() && platform.info_of(candidate)) found.passed_over = candidate;
      return false;
    }
    found.read_error = error;
    found.unread = candidate;
    return true;
  };
  const std::string program_directory = split_path(program_name).directory;
  if (!program_directory.empty() && ends_at(join_path(program_directory, kUserFileName))) return found;
  if (ends_at(std::string(kUserFileName))) return found;

  const std::optional<std::string> path = platform.environment("PATH");
  if (!path) return found;
  // Every element counts, an empty one too (the current directory), but the
  // separator that ends the text adds no element after it.
  std::string_view rest = *path;
  while (!rest.empty()) {
    const auto separator = rest.find(':');
    if (ends_at(join_path(rest.substr(0, separator), kUserFileName))) return found;
    if (separator == std::string_view::npos) break;
    rest.remove_prefix(separator + 1);
  }
  return found;
}

}  // namespace bk
