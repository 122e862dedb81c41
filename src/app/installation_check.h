// The -verify job: the user file, the styles file and every library of the
// spec directory looked at for damage, and the spec directory for the
// temporary files of a save that did not finish. Nothing is changed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/drive/file.h"
#include "runtime/drive/platform.h"
#include "runtime/text/json_text.h"

namespace bk {

struct InstallationCheck {
  std::size_t faults = 0;     // lines written
  std::size_t unchecked = 0;  // of them, files that could not be checked: busy, locks, read errors
};

// Writes one line per fault to `out`, "FILE: fault", and counts them; as
// JSON, {"file":"FILE","kind":"fault","fault":"fault"}, the kind
// "unchecked" for a file that could not be checked, and `found` for the
// others (-repair says "left" of what it could not mend).
// `opened`, where open, is the user file opened already (the search's open).
InstallationCheck check_installation(Platform& platform, const std::string& user_file_path,
                                     const std::function<void(std::string_view)>& out,
                                     ListingForm form = ListingForm::kText, std::string_view found = "fault",
                                     File opened = {});

// One JSON line of -verify and -repair: {"file":...,"kind":...,"fault":...}.
std::string fault_json_line(std::string_view file, std::string_view kind, std::string_view fault);

}  // namespace bk
