#include "users/login_file_removal.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "runtime/keyword.h"
#include "runtime/open_directory.h"
#include "runtime/paths.h"
#include "runtime/shared_save.h"

namespace bk {
namespace {

std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    std::string part = path.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = slash + 1;
  }
  return parts;
}

bool same(const std::optional<FileInfo>& a, const std::optional<FileInfo>& b) { return a && b && a->same_file(*b); }

// A name of the installation's kinds of file: the user file, the styles
// file and its backups, a library, a help file, a save's lock or scratch
// file. A record never makes a log out delete one, whatever tntdir says.
bool installation_kind(const std::string& name) {
  if (keyword_compare(name, "tarnwel3.ini") == 0 || keyword_compare(name, "styles.twx") == 0 ||
      keyword_compare(name, "styles.bak") == 0 || keyword_compare(name, "styles.bak.new") == 0) {
    return true;
  }
  if (keyword_ends_with(name, ".lib") || keyword_ends_with(name, ".hlp") || keyword_ends_with(name, ".lck"))
    return true;
  if (!scratch_target_of(name).empty()) return true;
  return name.size() == std::string_view("styles.bak.xxxxxx").size() &&
         keyword_compare(name.substr(0, 11), "styles.bak.") == 0;
}

// A directory that holds a styles file, a library or the help file is an
// installation's spec directory, whatever the header names.
bool holds_installation_files(Platform& platform, int directory) {
  return !platform.list_directory_at(directory, "styles.twx").empty() ||
         !platform.list_directory_at(directory, "*.lib").empty() ||
         !platform.list_directory_at(directory, "tarnweln.hlp").empty();
}

}  // namespace

std::optional<FileInfo> directory_info(Platform& platform, const std::string& path) {
  const OpenDirectory directory(platform, path.empty() ? std::string(".") : path);
  return directory.is_open() ? directory.info() : std::nullopt;
}

namespace {

LoginFileRemoval kept(std::string why) { return {.removed = false, .kept_because = std::move(why)}; }

}  // namespace

LoginFileRemoval remove_login_file(Platform& platform, const InstallationFiles& installation,
                                   const std::string& login_file) {
  std::vector<std::string> parts = components(login_file);
  if (parts.empty()) return {};
  for (const std::string& part : parts) {
    if (part == "..") return kept("its path goes up a directory (\"..\")");
  }
  std::string base_path = split_path(installation.user_file_path).directory;
  if (base_path.empty()) base_path = ".";
  const bool absolute = login_file.front() == '/';
  // A relative name counts from the user file's directory, never from the
  // current one.
  OpenDirectory at(platform, absolute ? std::string("/") : base_path);
  const std::optional<FileInfo> base_info = absolute       ? directory_info(platform, base_path)
                                            : at.is_open() ? at.info()
                                                           : std::nullopt;
  if (!at.is_open() || !base_info) return kept("the directory of the user file cannot be read");
  bool inside = same(at.info(), base_info);
  const std::string name = parts.back();
  parts.pop_back();
  for (const std::string& part : parts) {
    if (!at.enter(part)) {
      if (errno == ENOENT) return {};  // nothing there to remove
      return kept(errno == ELOOP || errno == ENOTDIR
                      ? "a part of its path is a symbolic link or no directory"
                      : std::string("its directory cannot be read: ") + std::strerror(errno));
    }
    const std::optional<FileInfo> here = at.info();
    if (same(here, installation.spec_directory)) return kept("it lies in the spec directory");
    if (same(here, base_info)) inside = true;
  }
  if (!inside) return kept("it lies outside the directory of the user file");
  if (same(at.info(), installation.spec_directory)) return kept("it lies in the spec directory");

  const std::optional<FileInfo> file = platform.info_at(at.fd(), name);
  if (!file) return {};
  if (file->link) return kept("it is a symbolic link");
  if (!file->regular) return kept("it is not a regular file");
  if (same(file, installation.user_file)) return kept("it is the user file");
  if (installation_kind(name)) return kept("it is one of the installation's kinds of file");
  if ((file->permissions & 0111) != 0) return kept("it is an executable file");
  if (holds_installation_files(platform, at.fd()))
    return kept("its directory holds a styles file, a library or the help file");
  // Should the name be swapped meanwhile, only a name goes: a link itself,
  // never what it points to, and never a directory.
  if (platform.remove_at(at.fd(), name) != 0) {
    if (errno == ENOENT) return {};
    return kept(std::string("it cannot be removed: ") + std::strerror(errno));
  }
  return {.removed = true};
}

}  // namespace bk
