#include "users/user_trail.h"

#include <string>

#include "runtime/drive/change_trail.h"

namespace bk {

void tell_user_trail(UserFile& user_file, std::string_view what, std::string_view name, std::string_view after) {
  user_file.platform().log_change(ChangeTrail::kUsers, std::string(what) + ": " + trail_name(name) + " in " +
                                                           user_file.trail_path() + std::string(after));
}

}  // namespace bk
