// Whether the mount that holds a file carries byte-range locks to the
// server, as far as the mount table tells: some mounts keep them on this
// machine (NFS with nolock or local_lock, CIFS with nobrl) or carry none
// (FUSE clients such as smbnetfs and sshfs). Other workstations then never
// see this program's locks, and two of them can write one record at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/drive/platform.h"

namespace bk {

// The warning for the mount of device `major`:`minor` in `mountinfo` (the
// text of /proc/self/mountinfo), or nothing when its locks reach the
// server or the table does not say.
std::optional<std::string> lock_warning_for_mount(std::string_view mountinfo, std::uint32_t major, std::uint32_t minor);

// The same for the mount that holds `path`.
std::optional<std::string> mount_lock_warning(Platform& platform, const std::string& path);
// The same for the mount that holds `file`, as a look at it found it.
std::optional<std::string> mount_lock_warning(Platform& platform, const FileInfo& file);

}  // namespace bk
