#include "styles/styles_visit.h"

#include <cerrno>

#include "runtime/drive/change_trail.h"
#include "runtime/drive/installation_accounts.h"
#include "runtime/drive/open_directory.h"
#include "runtime/drive/table_file.h"
#include "runtime/text/paths.h"
#include "ui/error_help.h"
#include "ui/program_texts.h"

namespace bk {
namespace {

// Short reads and failed writes both become error 8 here, while causes such as no memory or a
// changed file keep their own numbers.
int error_for(TableResult result) { return table_file_error(result, kErrorModifyStyles, kErrorModifyStyles); }

// Puts an empty styles file in place of a missing one (`found` nothing) or
// of the too short file `found`; no backup is kept of what it replaces.
// Should another workstation have put a styles file there meanwhile, that
// one stays. Only where the installation's accounts could make it: the
// header may name any directory, and a root that makes the file, its save
// lock and removes scratch files in another account's directory is doing
// what no account of the installation could.
void replace_with_empty_file(const HeldDirectory& directory, std::optional<FileInfo> found,
                             const std::optional<FileInfo>& user_file, const ErrorReporter& report) {
  Platform& platform = directory.platform();
  if (user_file) {
    const std::optional<FileInfo> info = directory.info();
    if (!info || !installation_may_write(*info, *user_file)) return;
  }
  SaveSource none{.expected = found};
  const TableResult result = replace_table_file(
      directory, std::string(kStylesFileName), {}, none,
      [](File& from, File& out) { return write_table<StylesFileLayout>(out, from, StylesFileHeader{}, {}); });
  if (result == TableResult::kDone) {
    platform.log_change(ChangeTrail::kDataFiles,
                        "styles file made empty: " + trail_path(platform, directory.path_of(kStylesFileName)));
  } else if (result != TableResult::kChanged) {
    report(error_for(result));
  }
}

}  // namespace

std::optional<StylesSource> open_styles_source(Platform& platform, std::string_view spec_directory,
                                               const ErrorReporter& report, const std::optional<FileInfo>& user_file,
                                               int* read_error) {
  const auto read_failed = [&](int error) {
    if (read_error != nullptr) *read_error = error;
    report(kErrorReadFile);
  };
  HeldDirectory directory = HeldDirectory::open(platform, std::string(spec_directory));
  // A file that is missing, or there but not to be opened (no access, no
  // regular file, a link), is error 1; a drive that fails is no missing
  // file.
  if (!directory.is_open()) {
    if (is_missing_or_refused(directory.error())) {
      report(kErrorStylesFile);
    } else {
      read_failed(directory.error());
    }
    return std::nullopt;
  }
  File source = File::open_at(platform, directory.fd(), std::string(kStylesFileName), OpenMode::kRead);
  if (!source.is_open()) {
    const int error = source.error();
    if (!is_missing_or_refused(error)) {
      read_failed(error);
      return std::nullopt;
    }
    report(kErrorStylesFile);
    if (error == ENOENT) replace_with_empty_file(directory, std::nullopt, user_file, report);
    return std::nullopt;
  }
  StylesHeaderBytes header_bytes{};
  const ReadResult read = source.read_fully(header_bytes);
  if (read.failed()) {
    read_failed(read.error);
    return std::nullopt;
  }
  if (read.count != header_bytes.size()) {
    report(kErrorStylesFile);
    // Only a file that is really too short is replaced.
    const std::optional<FileInfo> found = source.info();
    (void)source.close();  // not open at the rename that replaces it
    if (found && found->size < static_cast<std::int64_t>(kStylesHeaderSize)) {
      replace_with_empty_file(directory, found, user_file, report);
    }
    return std::nullopt;
  }
  return StylesSource{std::move(directory), std::move(source), decode_styles_header(header_bytes)};
}

std::optional<StylesVisit> StylesVisit::open(Platform& platform, std::string_view spec_directory, ErrorReporter report,
                                             const std::optional<FileInfo>& user_file) {
  std::optional<StylesSource> opened = open_styles_source(platform, spec_directory, report, user_file);
  if (!opened) return std::nullopt;
  StylesVisit visit(std::move(*opened), std::move(report));
  switch (visit.load()) {
    case TableResult::kDone: return visit;
    case TableResult::kNoMemory: visit.report_(kErrorNoMemory); return std::nullopt;
    case TableResult::kReadFailed: visit.report_(kErrorReadFile); return std::nullopt;
    default: visit.report_(kErrorDamagedFile); return std::nullopt;  // fewer records than counted
  }
}

bool StylesVisit::save() {
  const TableResult result = save_as(std::string(kStylesFileName), std::string(kStylesBackupName));
  if (result == TableResult::kDone) {
    platform_.log_change(ChangeTrail::kDataFiles,
                         "styles file saved: " + trail_path(platform_, styles_path()) + save_trail_note());
    return true;
  }
  report_(error_for(result));
  return false;
}

std::optional<std::string> StylesVisit::backup_notice() const {
  const SaveSource& saved = save_source();
  const std::string_view backup = kStylesBackupName;
  if (!saved.backup_kept_as.empty()) return backup_kept_as_notice(backup, base_name(saved.backup_kept_as));
  if (saved.backup_missed) return backup_missed_notice(backup);
  return std::nullopt;
}

}  // namespace bk
