#include "runtime/text/paths.h"

namespace bk {

std::string join_path(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

PathParts split_path(std::string_view path) {
  PathParts parts;
  const auto slash = path.rfind('/');
  const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  parts.directory = std::string(path.substr(0, name_start));
  std::string_view last = path.substr(name_start);
  // A leading dot names a hidden file; it does not start an extension.
  const auto dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    parts.name = std::string(last);
  } else {
    parts.name = std::string(last.substr(0, dot));
    parts.extension = std::string(last.substr(dot));
  }
  return parts;
}

std::string set_extension(std::string_view path, std::string_view extension) {
  PathParts parts = split_path(path);
  return parts.directory + parts.name + "." + std::string(extension);
}

std::string_view base_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace bk
