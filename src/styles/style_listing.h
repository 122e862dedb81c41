// The style listing of -stlist: one line per style, in table order:
// category name (11 columns), type (4), "**" when autostyled, and the name.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/drive/platform.h"
#include "runtime/text/json_text.h"
#include "runtime/text/status.h"
#include "styles/styles_file_format.h"
#include "ui/error_reporter.h"

namespace bk {

// The listing of a style table.
std::string list_styles(const std::vector<StyleEntry>& entries);

// Streams the listing of the styles file of `spec_directory` to `out` in
// pieces, reading the records in chunks, without building the table. The
// file is opened as a visit opens it; one whose record array holds fewer
// records than its header counts lists nothing; one that cannot be read
// stops where it could not. Those end with their status (the words to end
// with); a missing styles file is reported (error 1) and is no failure.
// `user_file` as for open_styles_source.
[[nodiscard]] Status list_styles_file(Platform& platform, std::string_view spec_directory, const ErrorReporter& report,
                                      const std::function<void(std::string_view)>& out,
                                      ListingForm form = ListingForm::kText,
                                      const std::optional<FileInfo>& user_file = std::nullopt);

}  // namespace bk
