#include "styles/style_listing.h"

#include <cstdio>

namespace bk {

std::string list_styles(const std::vector<StyleEntry>& entries) {
  std::string listing;
  for (const StyleEntry& e : entries) {
    // The file's four category bits can hold numbers that have no name.
    const std::string category = e.category < kStyleCategories.size()
                                     ? std::string(kStyleCategories[e.category])
                                     : std::to_string(e.category);
    const char* marker = (e.style_flags & kAutostyleFlag) != 0 ? "**" : "  ";
    std::string line(category.size() + e.name.size() + 32, '\0');
    const int n = std::snprintf(line.data(), line.size(), "%-11s   %4u   %s  %s\n", category.c_str(),
                                static_cast<unsigned>(e.type), marker, e.name.c_str());
    line.resize(static_cast<std::size_t>(n));
    listing += line;
  }
  return listing;
}

}  // namespace bk
