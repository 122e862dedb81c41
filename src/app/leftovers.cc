#include "app/leftovers.h"

#include <algorithm>
#include <string_view>

#include "runtime/drive/installation_names.h"
#include "runtime/text/keyword.h"
#include "styles/styles_file_format.h"

namespace bk {
namespace {

constexpr std::string_view kTemporaryExtension = ".tmp";

// The rule, over the directory's names that `list(pattern)` gives.
template <class List>
std::vector<Leftover> leftovers_in(const List& list) {
  std::vector<Leftover> found;
  const std::vector<std::string> libraries = list("*.lib");
  const auto beside_library = [&](const std::string& name) {
    const std::string_view stem = std::string_view(name).substr(0, name.size() - kTemporaryExtension.size());
    return std::any_of(libraries.begin(), libraries.end(), [&](const std::string& library) {
      return library.size() == stem.size() + kLibraryExtension.size() && library.compare(0, stem.size(), stem) == 0;
    });
  };
  const std::vector<std::string> styles = list(std::string(kStylesFileName));
  const auto data_file_there = [&](const std::string& target) {
    const auto in = [&](const std::vector<std::string>& names) {
      return std::find(names.begin(), names.end(), target) != names.end();
    };
    return in(styles) || in(libraries);
  };
  for (std::string& name : list("*.tmp")) {
    if (std::string target = data_file_scratch_target(name); !target.empty()) {
      if (data_file_there(target)) found.push_back({std::move(name), std::move(target)});
    } else if (keyword_compare(name, "styles.tmp") == 0 || beside_library(name)) {
      found.push_back({std::move(name), {}});
    }
  }
  for (std::string& name : list(std::string(kStylesBackupTemporaryName))) found.push_back({std::move(name), {}});
  return found;
}

}  // namespace

std::vector<Leftover> find_leftovers(const std::vector<DirectoryEntry>& entries) {
  return leftovers_in([&](const std::string& pattern) { return names_matching(entries, pattern); });
}

}  // namespace bk
