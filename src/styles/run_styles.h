// The styles entry: opens and loads the styles file of the spec directory,
// then lists the styles or runs the styles menu on them.
#pragma once

#include <functional>
#include <string_view>

#include "styles/styles_visit.h"

namespace bk {

struct StylesHooks {
  ErrorReporter report;
  std::function<void(std::string_view text)> print;  // the listing
  std::function<void(StylesVisit& visit)> run_menu;  // the styles menu, until it is left
};

// A missing styles file, or one too short to hold a header, is replaced by
// an empty one (error 1 is shown and the visit ends). One that exists but
// cannot be opened is only reported.
void run_styles(Platform& platform, std::string_view spec_directory, bool list_only,
                const StylesHooks& hooks);

}  // namespace bk
