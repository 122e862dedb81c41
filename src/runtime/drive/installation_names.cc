/*
 * Recognises file names by whole name or by ending, without regard to letter case, and derives
 * lock and scratch names from the name of the data file they serve.
 */
#include "runtime/drive/installation_names.h"

#include "runtime/drive/shared_save.h"
#include "runtime/text/keyword.h"

namespace bk {

bool is_data_file_name(std::string_view name) {
  return keyword_compare(name, kStylesFileName) == 0 ||
         (name.size() > kLibraryExtension.size() && keyword_ends_with(name, kLibraryExtension));
}

std::string data_file_scratch_target(const std::string& name) {
  std::string target = scratch_target_of(name);
  return is_data_file_name(target) ? target : std::string();
}

bool is_installation_file_name(const std::string& name) {
  for (const std::string_view exact : {kUserFileName, kStylesBackupName}) {
    if (keyword_compare(name, exact) == 0) return true;
  }
  if (is_data_file_name(name) || keyword_ends_with(name, ".hlp")) return true;
  const std::string lock_suffix = save_lock_name("");
  // "styles.twx.lck" loses its suffix and "styles.twx" is then checked, while "alice.lck" leaves
  // "alice" and is no lock.
  if (name.size() > lock_suffix.size() && keyword_ends_with(name, lock_suffix) &&
      is_data_file_name(std::string_view(name).substr(0, name.size() - lock_suffix.size()))) {
    return true;
  }
  return !data_file_scratch_target(name).empty() || is_kept_backup_name_of(std::string(kStylesBackupName), name);
}

}  // namespace bk
