// The user list of -ulist: one line per user of the user file, in slot
// order, free slots left out, as tab-separated columns that a script can
// cut:
//
//   name  kind  password  log-in time  log-in file
//
// kind is "super", "guest" or "user"; password "set" or "none"; the log-in
// time is local time as 2026-12-22T08:30:00, and both log-in columns are
// "-" for a user who is not logged in. Bytes that would break a column
// (a backslash, a tab, a line end or another control byte) are written as
// \\, \t, \n, \r or \xHH.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/drive/local_times.h"
#include "runtime/drive/platform.h"
#include "runtime/text/code_page.h"
#include "runtime/text/json_text.h"
#include "runtime/text/status.h"
#include "runtime/text/text_format.h"
#include "users/user_file.h"
#include "users/user_file_format.h"

namespace bk {

// The room a line needs (the longest line there can be, and the slack of
// a text written a word at a time), and the line of the user whose record is
// `record` (not a free slot), with its line end, written at `at`; the end
// of what was written, with log-in times from `local_times`. Made from
// the record's bytes, without decoding it: the listing has a line for each
// of thousands of users.
inline constexpr std::size_t kLongestUserListingLine =
    4 * kStoredNameLength + 12 + kIsoTimeMaxSize + 1 + 4 * user_record_layout::kLoginFileSize + 1 + 16;
char* put_user_listing_line(std::span<const std::uint8_t, kUserRecordSize> record, LocalTimes& local_times, char* at);

// The same user as one JSON object and a line end, appended to `out`:
//   {"name":...,"kind":...,"password":"set"|"none","login_time":...,"login_file":...}
// with the log-in time and file null where the text shows "-" (and the
// time null where it shows "unknown"), texts as their characters in
// `code_page`.
void append_user_json_line(std::span<const std::uint8_t, kUserRecordSize> record, LocalTimes& local_times,
                           const CodePage& code_page, std::string& out);

// Reads the user file in pieces (records_per_piece), each under the log-in
// scan's read lock (taken for that piece only, so that a slow reader of
// the listing holds off no workstation), and writes the listing of each
// piece to `out` as it goes: memory does not grow with the user file. A
// failure's status carries the words to end the program with; when the
// first lock or read fails nothing is written.
Status list_users(UserFile& user_file, const std::function<void(std::string_view)>& out,
                  ListingForm form = ListingForm::kText);

}  // namespace bk
