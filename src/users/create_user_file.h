// The -creat job: a new user file holding the installation's header and the
// users super and guest, both without a password.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/drive/platform.h"
#include "runtime/text/status.h"
#include "ui/program_texts.h"

namespace bk {

// `params`: sno, rto, muser, tntdir and an optional directory for the file.
// An existing file at the path is truncated and rewritten in place. On
// success `created_path` holds the file's path.
Status create_user_file(Platform& platform, const std::vector<std::string>& params, std::string& created_path);

// Reads a decimal number the way the installation values always have been:
// leading blanks, one sign, digits up to the first other character (none
// read as 0). The low 8 bits of the value.
std::uint8_t parse_muser(std::string_view text);

}  // namespace bk
