#include "styles/run_styles.h"

#include <cerrno>

#include "styles/style_listing.h"
#include "ui/error_help.h"

namespace bk {
namespace {

// Puts an empty styles file in place of a missing or too short one.
void replace_with_empty_file(Platform& platform, const StylesPaths& paths, const ErrorReporter& report) {
  StylesVisit empty(platform, paths, File(), StylesFileHeader{}, report);
  if (empty.write_styles_temp() != 0) return;
  if (platform.rename(paths.temporary, paths.styles) != 0) report(kErrorModifyStyles);
}

}  // namespace

void run_styles(Platform& platform, std::string_view spec_directory, bool list_only,
                const StylesHooks& hooks) {
  StylesPaths paths = StylesPaths::in(spec_directory);
  platform.remove(paths.temporary);  // a leftover of a failed save

  File source = File::open(platform, paths.styles, OpenMode::kRead);
  if (!source.is_open()) {
    const bool missing = errno == ENOENT;
    hooks.report(kErrorStylesFile);
    if (missing) replace_with_empty_file(platform, paths, hooks.report);
    return;
  }
  StylesHeaderBytes header_bytes{};
  if (source.read_fully(header_bytes) != header_bytes.size()) {
    hooks.report(kErrorStylesFile);
    // Only a file that is really too short is replaced, not one that failed to read.
    const std::int64_t length = source.length();
    if (length >= 0 && length < static_cast<std::int64_t>(kStylesHeaderSize)) {
      replace_with_empty_file(platform, paths, hooks.report);
    }
    return;
  }

  StylesVisit visit(platform, std::move(paths), std::move(source), decode_styles_header(header_bytes),
                    hooks.report);
  if (visit.load_styles() != 0) return;
  if (list_only) {
    hooks.print(list_styles(visit.entries));
  } else if (hooks.run_menu) {
    hooks.run_menu(visit);
  }
}

}  // namespace bk
