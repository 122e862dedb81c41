#include "styles/style_listing.h"

#include "runtime/text_format.h"

namespace bk {

std::string list_styles(const std::vector<StyleEntry>& entries) {
  std::string listing;
  for (const StyleEntry& e : entries) {
    // The file's four category bits can hold numbers that have no name.
    const std::string category = e.category < kStyleCategories.size()
                                     ? std::string(kStyleCategories[e.category])
                                     : std::to_string(e.category);
    const char* marker = (e.style_flags & kAutostyleFlag) != 0 ? "**" : "  ";
    listing += format_text("%-11s   %4u   %s  %s\n", category.c_str(), static_cast<unsigned>(e.type), marker,
                           e.name.c_str());
  }
  return listing;
}

}  // namespace bk
