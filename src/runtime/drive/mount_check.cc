/*
 * Looks up the mount of a file by device number in the kernel's mount table and words a warning
 * when its type or options keep locks from the server. The path form finds the file's info, the
 * FileInfo form reads the table, and lock_warning_for_mount does the parsing on plain text. No
 * warning can also mean that the file or the table could not be read.
 */
#include "runtime/drive/mount_check.h"

#include <vector>

#include "runtime/drive/file.h"
#include "runtime/text/text_format.h"

namespace bk {
namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // An empty text still gives one empty part, and a separator at the end gives an empty last one.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The option of `options` (comma-separated) that keeps locks local, or empty.
std::string_view local_lock_option(std::string_view type, std::string_view options) {
  for (const std::string_view option : split(options, ',')) {
    // An option counts only for its own kind of file system, so "nobrl" on an nfs mount says
    // nothing.
    if ((type == "nfs" || type == "nfs4") &&
        (option == "nolock" || option == "local_lock=all" || option == "local_lock=posix")) {
      return option;
    }
    if ((type == "cifs" || type == "smb3") && option == "nobrl") return option;
  }
  return {};
}

// A field of the mount table as the path it stands for: the table writes
// a blank, a tab, a line break and a backslash as \ and three octal digits.
std::string unescape_mount_field(std::string_view field) {
  std::string path;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto octal = [&](std::size_t k) {
      return i + k < field.size() && field[i + k] >= '0' && field[i + k] <= '7';
    };
    if (field[i] == '\\' && octal(1) && octal(2) && octal(3)) {
      // "\040" becomes 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without three octal digits
      // after it is kept as it stands.
      path += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      path += field[i];
    }
  }
  return path;
}

}  // namespace

std::optional<std::string> lock_warning_for_mount(std::string_view mountinfo, std::uint32_t major,
                                                  std::uint32_t minor) {
  const std::string device = std::to_string(major) + ":" + std::to_string(minor);
  for (const std::string_view line : split(mountinfo, '\n')) {
    // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
    const std::vector<std::string_view> fields = split(line, ' ');
    // Six fixed fields, the dash and three more make ten, the least a complete line can have.
    if (fields.size() < 10 || fields[2] != device) continue;
    // The number of optional fields varies, so the dash is searched for, from the first place it
    // can stand.
    std::size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (dash + 3 >= fields.size()) continue;
    const std::string_view type = fields[dash + 1];
    // The option may stand among the mount's own options or the super-options, so both are joined
    // into one list.
    std::string options(fields[5]);
    options += ',';
    options += fields[dash + 3];
    const std::string_view option = local_lock_option(type, options);
    const bool no_locks = type == "fuse.smbnetfs" || type == "fuse.sshfs";
    // The first usable line of the device decides; later lines for it are not looked at.
    if (option.empty() && !no_locks) return std::nullopt;
    std::string warning = "the mount ";
    // The path itself, escaped as every text the program prints.
    warning += escape_text(unescape_mount_field(fields[4]));
    warning += " (";
    warning += type;
    if (!option.empty()) {
      warning += ", ";
      warning += option;
      warning += ") keeps its locks on this machine";
    } else {
      warning += ") carries no locks to the server";
    }
    warning += ": other workstations do not see them";
    return warning;
  }
  return std::nullopt;
}

std::optional<std::string> mount_lock_warning(Platform& platform, const std::string& path) {
  const std::optional<FileInfo> info = platform.info_of(path);
  if (!info) return std::nullopt;
  return mount_lock_warning(platform, *info);
}

std::optional<std::string> mount_lock_warning(Platform& platform, const FileInfo& file) {
  const std::optional<std::string> table = read_whole_file(platform, "/proc/self/mountinfo");
  if (!table) return std::nullopt;
  return lock_warning_for_mount(*table, file.device_major, file.device_minor);
}

}  // namespace bk
