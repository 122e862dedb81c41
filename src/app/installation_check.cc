#include "app/installation_check.h"

#include <cerrno>
#include <cstring>

#include "app/leftovers.h"
#include "runtime/file.h"
#include "runtime/mount_check.h"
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
  explicit FaultReport(const std::function<void(std::string_view)>& out) : out_(out) {}

  void add(const std::string& file, const std::string& fault) {
    out_(file + ": " + fault + "\n");
    ++count_;
  }
  void add_all(const std::string& file, const std::vector<std::string>& faults) {
    for (const std::string& fault : faults) add(file, fault);
  }
  std::size_t count() const { return count_; }

 private:
  const std::function<void(std::string_view)>& out_;
  std::size_t count_ = 0;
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
    report.add(path, errno == EINVAL ? "not a regular file" : std::string("cannot be opened: ") + std::strerror(errno));
    return;
  }
  if (const std::optional<FileInfo> info = file.info(); info && group && info->group != *group) {
    report.add(path, format_text("its group (%u) is not the user file's (%u): other administrators may not save it",
                                 info->group, *group));
  }
  if (!required && file.length() == 0) return;  // made anew as an empty one, as a missing one is
  report.add_all(path, check_table_file<Layout>(file));
}

}  // namespace

std::size_t check_installation(Platform& platform, const std::string& user_file_path,
                               const std::function<void(std::string_view)>& out) {
  FaultReport report(out);
  const UserFileCheck users = check_user_file(platform, user_file_path);
  report.add_all(user_file_path, users.faults);
  if (const std::optional<std::string> warning = mount_lock_warning(platform, user_file_path)) {
    report.add(user_file_path, *warning);
  }
  if (!users.header) return report.count();

  const std::string& directory = users.header->tntdir;
  if (!platform.is_directory(directory)) {
    report.add(directory, "the spec directory that the user file names is missing or not a directory");
    return report.count();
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
  return report.count();
}

}  // namespace bk
