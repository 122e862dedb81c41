// One run of the spec library editor: the library opened at its start (the
// only source of specification data for every save of the run), its
// directory in memory, and the writer that replaces the library.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/drive/file.h"
#include "runtime/drive/table_file.h"
#include "specs/spec_library_format.h"
#include "ui/error_reporter.h"

namespace bk {

// `entries` holds the specifications in directory order; deleted ones stay,
// marked.
class SpecLibraryVisit : public TableFile<SpecLibraryLayout> {
 public:
  // Opens the library `library_name` (relative to the current directory)
  // and loads its directory. Nothing when the editor cannot go on; its error, if it has
  // one, has been shown. `why`, when given, is told why a library could
  // not be opened (error 2), for the words that name it.
  [[nodiscard]] static std::optional<SpecLibraryVisit> open(Platform& platform, std::string library_name,
                                                            ErrorReporter report, std::string* why = nullptr);

  const std::string& library_name() const { return library_name_; }

  // Writes the compacted library under a scratch name, flushed to the
  // disk, and gives it the library's name in one step. Refused (error 13)
  // when the library was replaced since the editor opened it. True once
  // saved; false after its error has been shown, with the library, the
  // entries and `unsaved` as they were.
  [[nodiscard]] bool save();

 private:
  SpecLibraryVisit(HeldDirectory directory, std::string library_name, File source, const SpecLibraryHeader& header,
                   ErrorReporter report);

  std::string library_name_;
  ErrorReporter report_;
};

// The library's name with the extension "tmp", in the library's directory:
// the temporary file of earlier versions' saves.
std::string spec_temporary_name(const std::string& library_name);

}  // namespace bk
