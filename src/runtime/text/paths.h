// Path texts: '/' separates directories.
#pragma once

#include <string>
#include <string_view>

namespace bk {

// `directory`, one '/' unless it already ends in one, and `name`. An empty
// directory gives the bare name, that is, a name in the current directory.
std::string join_path(std::string_view directory, std::string_view name);

struct PathParts {
  std::string directory;  // up to and including the last '/'; empty when there is none
  std::string name;       // the last component without its extension
  std::string extension;  // from the name's last '.', dot included; empty when there is none
};

PathParts split_path(std::string_view path);

// The last component of `path`, extension included: what follows its last '/'.
std::string_view base_name(std::string_view path);

// `path` with the extension of its last component replaced by `extension`
// (given without the dot), or given one when it had none.
std::string set_extension(std::string_view path, std::string_view extension);

}  // namespace bk
