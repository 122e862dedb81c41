/*
 * Opens a specification library for editing and writes it back. open() takes hold of the library's
 * directory first, opens the file through it, reads and decodes the header, and only then builds
 * the object and lets load() read the entries. Each failure on that path reports one error code
 * and returns nothing. save() passes the work to save_as() and turns its result into a log entry
 * or an error report.
 */
#include "specs/spec_library_visit.h"

#include <cerrno>
#include <cstring>

#include "runtime/drive/change_trail.h"
#include "runtime/drive/table_file.h"
#include "runtime/text/paths.h"
#include "runtime/text/text_format.h"
#include "ui/error_help.h"

namespace bk {
namespace {

int error_for(TableResult result) {
  return table_file_error(result, kErrorReadSpecification, kErrorWriteSpecification);
}

}  // namespace

std::string spec_temporary_name(const std::string& library_name) { return set_extension(library_name, "tmp"); }

SpecLibraryVisit::SpecLibraryVisit(HeldDirectory directory, std::string library_name, File source,
                                   const SpecLibraryHeader& header, ErrorReporter report)
    : TableFile(std::move(directory), std::move(source), header),
      library_name_(std::move(library_name)),
      report_(std::move(report)) {}

std::optional<SpecLibraryVisit> SpecLibraryVisit::open(Platform& platform, std::string library_name,
                                                       ErrorReporter report, std::string* why) {
  // A name whose temporary name is its own (keep.tmp) is what a failed save
  // leaves, not a library: it is refused.
  if (spec_temporary_name(library_name) == library_name) {
    // Set before the report here and below, so a reporter that reads the caller's string already
    // finds the words in it.
    if (why != nullptr) *why = "its name is that of a save's temporary file";
    report(kErrorOpenLibrary);
    return std::nullopt;
  }
  HeldDirectory directory = HeldDirectory::of_file(platform, library_name);
  // Missing or refused directories fall through to the next test, which can fill `why`; other
  // errors count as failed reads and leave it untouched.
  if (!directory.is_open() && !is_missing_or_refused(directory.error())) {
    report(kErrorReadFile);
    return std::nullopt;
  }
  if (!directory.is_open()) {
    if (why != nullptr) {
      *why = directory.error() == ELOOP
                 ? "its directory is reached through a symbolic link (" + escape_text(directory.failed_part()) +
                       ") that another account could change"
                 : std::strerror(directory.error());
    }
    report(kErrorOpenLibrary);
    return std::nullopt;
  }
  // Opened by its last name part relative to the held descriptor, so the path is not walked a
  // second time and cannot lead to another directory.
  File source = File::open_at(platform, directory.fd(), std::string(base_name(library_name)), OpenMode::kRead);
  if (!source.is_open()) {
    const int error = source.error();
    // A drive that fails is a read error, not a library that is not there.
    if (!is_missing_or_refused(error)) {
      report(kErrorReadFile);
      return std::nullopt;
    }
    // The system's texts for EINVAL and ELOOP would not tell the user what is wrong with the file,
    // so these two get their own words.
    if (why != nullptr) {
      *why = error == EINVAL  ? std::string("it is not a regular file")
             : error == ELOOP ? std::string("it is a symbolic link")
                              : std::strerror(error);
    }
    report(kErrorOpenLibrary);
    return std::nullopt;
  }
  SpecHeaderBytes header_bytes{};
  const ReadResult read = source.read_fully(header_bytes);
  // A file that ends inside the header, an empty one included, holds no specifications; a read
  // that failed is reported as such.
  if (!read.whole(header_bytes.size())) {
    report(read.failed() ? kErrorReadFile : kErrorNoSpecifications);
    return std::nullopt;
  }
  // The arguments are moved from here on, so later errors must go through visit.report_, not
  // `report`.
  SpecLibraryVisit visit(std::move(directory), std::move(library_name), std::move(source),
                         decode_spec_header(header_bytes), std::move(report));
  switch (visit.load()) {
    case TableResult::kDone: return visit;
    case TableResult::kNoMemory: visit.report_(kErrorNoMemory); return std::nullopt;
    case TableResult::kReadFailed: visit.report_(kErrorReadFile); return std::nullopt;
    default: visit.report_(kErrorDamagedFile); return std::nullopt;  // a directory cut short
  }
}

bool SpecLibraryVisit::save() {
  // Only the last name part is passed, since the base class already holds the directory.
  const TableResult result = save_as(std::string(base_name(library_name_)));
  if (result == TableResult::kDone) {
    platform_.log_change(ChangeTrail::kDataFiles,
                         "library saved: " + trail_path(platform_, library_name_) + save_trail_note());
    return true;
  }
  report_(error_for(result));
  return false;
}

}  // namespace bk
