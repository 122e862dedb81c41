#include "app/installation_check.h"

#include <cerrno>
#include <cstring>

#include "app/leftovers.h"
#include "runtime/file.h"
#include "runtime/mount_check.h"
#include "runtime/open_directory.h"
#include "runtime/paths.h"
#include "runtime/table_check.h"
#include "runtime/text_format.h"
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
void check_table(Platform& platform, const std::string& path, bool required, std::optional<std::uint32_t> group,
                 FaultReport& report) {
  File file = File::open(platform, path, OpenMode::kRead);
  if (!file.is_open()) {
    if (errno == ENOENT && !required) return;
    if (errno == EINVAL) {
      report.add(path, "not a regular file");
    } else {
      report.add(path, std::string("cannot be opened: ") + std::strerror(errno), false);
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
                                     std::string_view found) {
  FaultReport report(out, form, found);
  const UserFileCheck users = check_user_file(platform, user_file_path);
  report.add_all(user_file_path, users.faults, users.checked);
  if (const std::optional<std::string> warning = mount_lock_warning(platform, user_file_path)) {
    report.add(user_file_path, *warning);
  }
  if (!users.header) return report.result();

  const std::string& directory = users.header->tntdir;
  {
    // Opened to be looked at: a drive that fails is told from a directory
    // that is not there.
    const OpenDirectory spec(platform, directory.empty() ? std::string(".") : directory);
    if (!spec.is_open()) {
      const int error = errno;
      if (error == ENOENT || error == ENOTDIR) {
        report.add(directory, "the spec directory that the user file names is missing or not a directory");
      } else {
        report.add(directory, std::string("the spec directory cannot be looked at: ") + std::strerror(error), false);
      }
      return report.result();
    }
  }
  std::optional<std::uint32_t> group;
  if (const std::optional<FileInfo> users_info = platform.info_of(user_file_path)) group = users_info->group;
  // No styles file is no fault: the STYLES item makes an empty one.
  check_table<StylesFileLayout>(platform, join_path(directory, kStylesFileName), false, group, report);
  for (const std::string& name : platform.list_directory(directory, "*.lib")) {
    check_table<SpecLibraryLayout>(platform, join_path(directory, name), true, group, report);
  }
  for (const Leftover& leftover : find_leftovers(platform, directory)) {
    report.add(join_path(directory, leftover.name),
               "a temporary file of a save that did not finish (or is running now)");
  }
  return report.result();
}

}  // namespace bk
