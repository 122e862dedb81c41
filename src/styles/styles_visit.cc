#include "styles/styles_visit.h"

#include <cerrno>

#include "runtime/block_copy.h"
#include "runtime/paths.h"
#include "runtime/table_file.h"
#include "ui/error_help.h"

namespace bk {
namespace {

int error_for(TableResult result) { return table_file_error(result, kErrorModifyStyles, kErrorModifyStyles); }

// Puts an empty styles file in place of a missing or too short one; no
// backup is kept of what it replaces.
void replace_with_empty_file(Platform& platform, const StylesPaths& paths, const ErrorReporter& report) {
  File none;
  const TableResult result =
      save_table<StylesFileLayout>(platform, paths.temporary, paths.styles, none, StylesFileHeader{}, {});
  if (result != TableResult::kDone) report(error_for(result));
}

}  // namespace

StylesPaths StylesPaths::in(std::string_view spec_directory) {
  return {join_path(spec_directory, kStylesFileName), join_path(spec_directory, kStylesBackupName),
          join_path(spec_directory, kStylesTemporaryName), join_path(spec_directory, kStylesBackupTemporaryName)};
}

std::optional<StylesSource> open_styles_source(Platform& platform, std::string_view spec_directory,
                                               const ErrorReporter& report) {
  StylesPaths paths = StylesPaths::in(spec_directory);
  platform.remove(paths.temporary);  // a leftover of a failed save

  File source = File::open(platform, paths.styles, OpenMode::kRead);
  if (!source.is_open()) {
    const bool missing = errno == ENOENT;
    report(kErrorStylesFile);
    if (missing) replace_with_empty_file(platform, paths, report);
    return std::nullopt;
  }
  StylesHeaderBytes header_bytes{};
  if (source.read_fully(header_bytes) != header_bytes.size()) {
    report(kErrorStylesFile);
    // Only a file that is really too short is replaced, not one that failed to read.
    const std::int64_t length = source.length();
    if (length >= 0 && length < static_cast<std::int64_t>(kStylesHeaderSize)) {
      replace_with_empty_file(platform, paths, report);
    }
    return std::nullopt;
  }
  return StylesSource{std::move(paths), std::move(source), decode_styles_header(header_bytes)};
}

std::optional<StylesVisit> StylesVisit::open(Platform& platform, std::string_view spec_directory,
                                             ErrorReporter report) {
  std::optional<StylesSource> opened = open_styles_source(platform, spec_directory, report);
  if (!opened) return std::nullopt;
  StylesVisit visit(platform, std::move(opened->paths), std::move(opened->file), opened->header, std::move(report));
  switch (visit.load()) {
    case TableResult::kDone: return visit;
    case TableResult::kNoMemory: visit.report_(kErrorNoMemory); return std::nullopt;
    default: visit.report_(kErrorDamagedFile); return std::nullopt;  // fewer records than counted
  }
}

void StylesVisit::keep_backup() {
  // The backup is a second name for the current file (or a copy where links
  // are refused), made before the rename so that the styles file exists at
  // every moment. It is made whole under a name of its own and only then
  // takes the backup's name: one that cannot be made leaves the old backup
  // and no partial file, and the save goes on without it.
  platform_.remove(paths_.backup_temporary);
  const bool made = platform_.link(paths_.styles, paths_.backup_temporary) == 0 ||
                    copy_file(platform_, paths_.styles, paths_.backup_temporary);
  if (made && platform_.rename(paths_.backup_temporary, paths_.backup) == 0) return;
  platform_.remove(paths_.backup_temporary);
}

int StylesVisit::save() {
  const TableResult result = save_as(paths_.temporary, paths_.styles, [this] { keep_backup(); });
  if (result == TableResult::kDone) return 0;
  report_(error_for(result));
  return -1;
}

}  // namespace bk
