// What each result of a write to the user file means to whoever asked for
// it, said in one place: the words a job ends with, and the error a menu
// shows. `name` is the user the write was for.
#pragma once

#include <string_view>

#include "runtime/text/status.h"
#include "users/log_out.h"
#include "users/user_record_writer.h"

namespace bk {

// Ok for a record written; else the job's words.
Status job_status(RecordWrite result, std::string_view name);
// 0 for a record written, and for a lock refused (the menus ask about
// that themselves); else the error number.
int menu_error(RecordWrite result);

// Ok for a user logged out (the count told apart by the caller).
Status job_status(LogOut result, std::string_view name);
// 0 where nobody is left to log out, and for a lock refused; else the
// error number.
int menu_error(LogOut result);

}  // namespace bk
