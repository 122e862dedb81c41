#include "app/installation_check.h"

#include <cerrno>
#include <cstring>

#include "app/leftovers.h"
#include "runtime/drive/file.h"
#include "runtime/drive/held_directory.h"
#include "runtime/drive/installation_names.h"
#include "runtime/drive/mount_check.h"
#include "runtime/drive/shared_save.h"
#include "runtime/drive/table_check.h"
#include "runtime/text/text_format.h"
#include "specs/spec_library_format.h"
#include "styles/styles_file_format.h"
#include "users/user_file_check.h"

namespace bk {
namespace {

class FaultReport {
 public:
  FaultReport(const std::function<void(std::string_view)>& out, ListingForm form, std::string_view found)
      : out_(out), form_(form), found_(found) {}

  // `checked` false: the file could not be checked (busy, locks, the drive).
  void add(const std::string& file, const std::string& fault, bool checked = true) {
    if (form_ == ListingForm::kJson) {
      out_(fault_json_line(file, checked ? found_ : "unchecked", fault));
    } else {
      // A file name in the spec directory is anybody's: escaped, so that it
      // neither acts on a terminal nor forges a line of its own.
      out_(escape_text(file) + ": " + fault + "\n");
    }
    ++result_.faults;
    if (!checked) ++result_.unchecked;
  }
  // `checked` false: the file could not be checked to its end, and the
  // last fault says why; those before it were found all the same.
  void add_all(const std::string& file, const std::vector<std::string>& faults, bool checked) {
    for (std::size_t i = 0; i < faults.size(); ++i) add(file, faults[i], checked || i + 1 < faults.size());
    if (!checked && faults.empty()) ++result_.unchecked;
  }
  const InstallationCheck& result() const { return result_; }

 private:
  const std::function<void(std::string_view)>& out_;
  ListingForm form_;
  std::string_view found_;
  InstallationCheck result_;
};

// A table file of the spec directory; `required` files are faults when
// they are missing or empty. Its group should be the user file's
// (`group`), through which the administrators share the installation: a
// save that could not keep the group leaves another.
template <class Layout>
void check_table(const HeldDirectory& directory, const std::string& name, bool required,
                 std::optional<std::uint32_t> group, FaultReport& report) {
  const std::string path = directory.path_of(name);
  File file = File::open_at(directory.platform(), directory.fd(), name, OpenMode::kRead);
  if (!file.is_open()) {
    const int error = file.error();
    if (error == ENOENT && !required) return;
    if (error == EINVAL || error == ELOOP) {
      report.add(path, error == ELOOP ? "a symbolic link, not a regular file" : "not a regular file");
    } else {
      report.add(path, std::string("cannot be opened: ") + std::strerror(error), false);
    }
    return;
  }
  if (const std::optional<FileInfo>& info = file.opened(); info && group && info->group != *group) {
    report.add(path, format_text("its group (%u) is not the user file's (%u): other administrators may not save it",
                                 info->group, *group));
  }
  if (!required && file.length() == 0) return;  // made anew as an empty one, as a missing one is
  const TableCheck check = check_table_file<Layout>(file);
  report.add_all(path, check.faults, !check.read_failed);
}

// A save lock's name taken by what no save can lock refuses every save.
void check_save_lock(const HeldDirectory& directory, const std::string& target, FaultReport& report) {
  if (const std::string fault = lock_file_fault(directory, target); !fault.empty()) {
    report.add(directory.path_of(save_lock_name(target)), fault);
  }
}

}  // namespace

std::string fault_json_line(std::string_view file, std::string_view kind, std::string_view fault) {
  std::string line;
  append_json_key("file", true, line);
  append_json_path(file, installation_code_page(), line);
  append_json_key("kind", false, line);
  append_json_path(kind, installation_code_page(), line);
  append_json_key("fault", false, line);
  append_json_path(fault, installation_code_page(), line);
  line += "}\n";
  return line;
}

InstallationCheck check_installation(Platform& platform, const std::string& user_file_path,
                                     const std::function<void(std::string_view)>& out, ListingForm form,
                                     std::string_view found, File opened) {
  FaultReport report(out, form, found);
  const UserFileCheck users = check_user_file(platform, user_file_path, std::move(opened));
  report.add_all(user_file_path, users.faults, users.checked);
  // The file as the check's open found it: each look is a round trip on a
  // network drive.
  if (const std::optional<std::string> warning =
          users.info ? mount_lock_warning(platform, *users.info) : mount_lock_warning(platform, user_file_path)) {
    report.add(user_file_path, *warning);
  }
  if (!users.header) return report.result();

  // Walked as the editors walk it: a drive that fails is told from a
  // directory that is not there.
  const HeldDirectory spec = HeldDirectory::open(platform, users.header->tntdir);
  const std::string& directory = spec.path();
  if (!spec.is_open()) {
    const int error = spec.error();
    if (error == ENOENT || error == ENOTDIR) {
      report.add(directory, "the spec directory that the user file names is missing or not a directory");
    } else if (error == ELOOP) {
      report.add(directory, "the spec directory is reached through a symbolic link (" +
                                escape_text(spec.failed_part()) +
                                ") that another account could change: no styles or library can be opened");
    } else {
      report.add(directory, std::string("the spec directory cannot be looked at: ") + std::strerror(error), false);
    }
    return report.result();
  }
  std::optional<std::uint32_t> group;
  if (users.info) group = users.info->group;
  // No styles file is no fault: the STYLES item makes an empty one.
  check_table<StylesFileLayout>(spec, std::string(kStylesFileName), false, group, report);
  check_save_lock(spec, std::string(kStylesFileName), report);
  // Every name of a library, whatever it is: a FIFO or a link in a
  // library's place is a fault too.
  // One listing for all the names looked for.
  const std::vector<DirectoryEntry> entries = platform.list_entries_at(spec.fd(), kEveryName);
  for (const std::string& name : names_matching(entries, "*" + std::string(kLibraryExtension), false)) {
    check_table<SpecLibraryLayout>(spec, name, true, group, report);
    check_save_lock(spec, name, report);
  }
  for (const Leftover& leftover : find_leftovers(entries)) {
    report.add(spec.path_of(leftover.name), "a temporary file of a save that did not finish (or is running now)");
  }
  return report.result();
}

}  // namespace bk
