// One visit of the styles: the file opened at its start (the only source of
// format blocks for every save of the visit), the style table, and the
// writer that replaces the styles file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/drive/file.h"
#include "runtime/drive/held_directory.h"
#include "runtime/drive/installation_names.h"
#include "runtime/drive/table_file.h"
#include "styles/styles_file_format.h"
#include "ui/error_reporter.h"

namespace bk {

// The styles file of a spec directory, open and its header read, and the
// directory it was opened in, held.
struct StylesSource {
  HeldDirectory directory;
  File file;
  StylesFileHeader header;
};

// Opens the styles file of `spec_directory` as every visit does: a missing
// styles file, or one too short to hold a header, is replaced by an empty
// one (error 1 is shown); one that exists but cannot be opened is only
// reported. Nothing when no styles can be read. Given the user file
// (`user_file`: its owner and group are the installation's accounts), the
// empty file is made only where those accounts could write.
// `read_error`, where given, gets the system's error of a read error
// (error 16).
[[nodiscard]] std::optional<StylesSource> open_styles_source(Platform& platform, std::string_view spec_directory,
                                                             const ErrorReporter& report,
                                                             const std::optional<FileInfo>& user_file = std::nullopt,
                                                             int* read_error = nullptr);

// `entries` holds the styles in search order; menus edit, reorder and mark
// them deleted.
class StylesVisit : public TableFile<StylesFileLayout> {
 public:
  // Opens and loads the styles file of `spec_directory`. A missing styles
  // file, or one too short to hold a header, is replaced by an empty one
  // (error 1 is shown); one that exists but cannot be opened is only
  // reported. Nothing when the visit cannot go on; its error, if it has
  // one, has been shown. `user_file` as for open_styles_source.
  [[nodiscard]] static std::optional<StylesVisit> open(Platform& platform, std::string_view spec_directory,
                                                       ErrorReporter report,
                                                       const std::optional<FileInfo>& user_file = std::nullopt);

  // The styles file as messages and the trail name it.
  std::string styles_path() const { return directory().path_of(kStylesFileName); }

  // Writes the compacted styles file under a scratch name, flushed to the
  // disk, gives it the styles file's name in one step and keeps the file it
  // replaced as the backup. Refused (error 13) when the styles file was
  // replaced since the visit opened it. True once saved; false after its
  // error has been shown, with the styles file, the table and `unsaved` as
  // they were.
  [[nodiscard]] bool save();
  // After a save that replaced the styles file but could not make the
  // backup: the notice that says where the previous file is.
  std::optional<std::string> backup_notice() const;

 private:
  StylesVisit(StylesSource source, ErrorReporter report)
      : TableFile(std::move(source.directory), std::move(source.file), source.header), report_(std::move(report)) {}

  ErrorReporter report_;
};

}  // namespace bk
