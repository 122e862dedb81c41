#include "runtime/text/version.h"

namespace bk {

std::string version_text(std::string_view /*program_name*/) { return std::string("bkadmin ") + BKADMIN_VERSION; }

}  // namespace bk
