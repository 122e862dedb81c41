#include "users/user_trail.h"

#include <string>

#include "runtime/change_trail.h"

namespace bk {

void tell_user_trail(UserFile& user_file, std::string_view what, std::string_view name, std::string_view after) {
  Platform& platform = user_file.platform();
  platform.log_change(ChangeTrail::kUsers, std::string(what) + ": " + trail_name(name) + " in " +
                                               trail_path(platform, user_file.path()) + std::string(after));
}

}  // namespace bk
