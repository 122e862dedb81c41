#include "users/login_file_removal.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "runtime/drive/installation_accounts.h"
#include "runtime/drive/installation_names.h"
#include "runtime/drive/open_directory.h"
#include "runtime/text/paths.h"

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

// A directory that holds a styles file, a library or the help file is an
// installation's spec directory, whatever the header names.
bool holds_installation_files(Platform& platform, int directory) {
  const std::vector<DirectoryEntry> entries = platform.list_entries_at(directory, kEveryName);  // one listing
  return !names_matching(entries, std::string(kStylesFileName)).empty() ||
         !names_matching(entries, "*" + std::string(kLibraryExtension)).empty() ||
         !names_matching(entries, std::string(kHelpFileName)).empty();
}

}  // namespace

std::optional<FileInfo> directory_info(Platform& platform, const std::string& path) {
  std::optional<FileInfo> info = platform.info_through_links(path.empty() ? std::string(".") : path);
  if (info && !info->directory) info.reset();
  return info;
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
      if (at.error() == ENOENT) return {};  // nothing there to remove
      return kept(at.error() == ELOOP || at.error() == ENOTDIR
                      ? "a part of its path is a symbolic link or no directory"
                      : std::string("its directory cannot be read: ") + std::strerror(at.error()));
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
  if (is_installation_file_name(name)) return kept("it is one of the installation's kinds of file");
  if (same(file, platform.program_file())) return kept("it is this program");
  if (holds_installation_files(platform, at.fd())) return kept("its directory holds the installation's files");
  // Run by root, a log out removes only what the installation's own
  // accounts could have removed: never a file in a directory that only
  // root may write, nor another account's file in a sticky directory.
  const std::optional<FileInfo> directory = at.info();
  if (!directory || !installation.user_file) return kept("its directory cannot be looked at");
  if (!installation_may_write(*directory, *installation.user_file))
    return kept("its directory is not the installation's to write");
  if (!installation_may_remove(*directory, *file, *installation.user_file))
    return kept("another account's file in a sticky directory");
  // Should the name be swapped meanwhile, only a name goes: a link itself,
  // never what it points to, and never a directory.
  if (const int error = at.remove(name); error != 0) {
    if (error == ENOENT) return {};
    return kept(std::string("it cannot be removed: ") + std::strerror(error));
  }
  return {.removed = true};
}

}  // namespace bk
