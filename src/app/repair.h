// The -repair job: mends what can be mended without guessing, then reports
// what is left as -verify does.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "app/installation_check.h"
#include "runtime/text/status.h"
#include "users/user_file.h"

namespace bk {

// Under the write lock on bytes 0 to 9 999 of the user file: free slots
// that show a log-in are cleared, and the header's count of users logged
// in is set to the records that show one. Then, under each file's save
// lock, scratch files of saves that did not finish are removed. Each mend
// is one "FILE: mended: ..." line on `out` (and in the trail); then the
// installation is checked and each fault left is one "FILE: fault" line.
// `left` receives the check of what is left. A refused lock changes nothing.
// As JSON Lines, each line's kind is "mended", "left" or "unchecked".
Status repair_installation(UserFile& user_file, const std::function<void(std::string_view)>& out,
                           InstallationCheck& left, ListingForm form = ListingForm::kText);

}  // namespace bk
