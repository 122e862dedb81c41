// The -liblist job: one line per specification of a library, for scripts.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/drive/platform.h"
#include "runtime/text/json_text.h"
#include "runtime/text/status.h"

namespace bk {

// Writes to `out`, in directory order, one line per specification of the
// library at `path`: its position (from 1), its name and its marks, tab-
// separated; the marks are "hidden", "readonly" and "deleted" (a mark that
// another program may have stored), joined by commas, or "-". Names are
// escaped as -ulist escapes them. Streamed in pieces, so memory does not
// grow with the library; a library whose directory lies past its end is
// damaged, and nothing is listed. The JSON form's line is
//   {"position":1,"name":"...","marks":["hidden","readonly"]}
Status list_library(Platform& platform, const std::string& path, const std::function<void(std::string_view)>& out,
                    ListingForm form = ListingForm::kText);

}  // namespace bk
