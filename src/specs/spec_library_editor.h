// One run of the spec library editor: the library opened at its start (the
// only source of specification data for every save of the run), its
// directory in memory, and the writer that replaces the library.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/file.h"
#include "specs/spec_library_format.h"
#include "ui/error_reporter.h"

namespace bk {

class SpecLibraryEditor {
 public:
  SpecLibraryEditor(Platform& platform, std::string library_name, File source,
                    const SpecLibraryHeader& header, ErrorReporter report);

  // The specifications in directory order; deleted ones stay, marked.
  std::vector<SpecEntry> entries;
  bool unsaved = false;

  const std::string& library_name() const { return library_name_; }
  const std::string& temporary_name() const { return temporary_name_; }

  // Fills `entries` from the source's directory; -1 when it is cut short.
  int load_spec_directory();
  // Writes the compacted library to the temporary name, flushed to the
  // disk; -1 after its error has been shown.
  int write_spec_library();
  // write_spec_library, then the new file takes the library's name in one
  // step. -1 after its error has been shown; the library is then as it was.
  int save_spec_library();

 private:
  int fail(int error);

  Platform& platform_;
  std::string library_name_;
  std::string temporary_name_;
  File source_;
  SpecLibraryHeader header_;
  ErrorReporter report_;
};

// The library's name with the extension "tmp", in the library's directory.
std::string spec_temporary_name(const std::string& library_name);

// Opens the library `library_name` (relative to the current directory),
// loads its directory and lets `run_menu` edit it until the menu is left.
void edit_spec_library(Platform& platform, const std::string& library_name, const ErrorReporter& report,
                       const std::function<void(SpecLibraryEditor& editor)>& run_menu);

}  // namespace bk
