// One visit of the styles: the file opened at its start (the only source of
// format blocks for every save of the visit), the style table, and the
// writer that replaces the styles file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/file.h"
#include "styles/styles_file_format.h"
#include "ui/error_reporter.h"

namespace bk {

struct StylesPaths {
  std::string styles;
  std::string backup;
  std::string temporary;

  static StylesPaths in(std::string_view spec_directory);
};

class StylesVisit {
 public:
  StylesVisit(Platform& platform, StylesPaths paths, File source, const StylesFileHeader& header,
              ErrorReporter report)
      : platform_(platform), paths_(std::move(paths)), source_(std::move(source)), header_(header),
        report_(std::move(report)) {}

  // The styles in search order; menus edit, reorder and mark them deleted.
  std::vector<StyleEntry> entries;
  bool changed = false;  // edits not yet saved

  const StylesPaths& paths() const { return paths_; }

  // Fills `entries` from the source's records; -1 (and no message) when the
  // record array ends before the header's count.
  int load_styles();
  // Writes a complete new styles file to the temporary name, flushed to the
  // disk; -1 after its error has been shown.
  int write_styles_temp();
  // write_styles_temp, then the new file takes the styles file's name in one
  // step, the old one staying as the backup. -1 after its error has been
  // shown; the styles file is then as it was.
  int save_styles();

 private:
  int fail(int error);

  Platform& platform_;
  StylesPaths paths_;
  File source_;
  StylesFileHeader header_;
  ErrorReporter report_;
};

}  // namespace bk
