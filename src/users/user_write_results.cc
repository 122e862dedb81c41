/*
 * Turns the result of a record write or a log-out into the Status a job ends with or the number a
 * menu shows. Each switch lists its results by name. The plain write failure leaves by break and
 * meets the general write error after the switch, as would a value that is not listed. Where the
 * system gave a reason, it travels inside the result and is read back through error().
 */
#include "users/user_write_results.h"

#include <string>

#include "runtime/drive/file.h"
#include "ui/error_help.h"
#include "ui/program_texts.h"

namespace bk {

Status job_status(RecordWrite result, std::string_view name) {
  switch (result) {
    case RecordWrite::kWritten: return Status::ok();
    case RecordWrite::kLockRefused: return Status::error(std::string(kUserFileBusy));
    case RecordWrite::kLockFailed: return Status::error(lock_failure_message(result.error()));
    // The one result given as refused rather than as an error.
    case RecordWrite::kNotThatUser: return Status::refused(no_user_named_message(name));
    case RecordWrite::kReadFailed: return Status::error(read_failure_message(kUserFileWords, result.error()));
    case RecordWrite::kDamaged: return Status::error(damaged_record_message(name));
    case RecordWrite::kUnconfirmed: return Status::error(unconfirmed_record_message(name));
    case RecordWrite::kFailed: break;
  }
  return Status::error(std::string(kErrorWritingUserFile));
}

int menu_error(RecordWrite result) {
  switch (result) {
    case RecordWrite::kWritten:
    // A 0 does not prove that the record was written; a caller that must know has to look at the
    // result itself.
    case RecordWrite::kLockRefused: return 0;
    case RecordWrite::kLockFailed: return kErrorLocksFailed;
    case RecordWrite::kNotThatUser: return kErrorChangedUser;
    case RecordWrite::kReadFailed: return kErrorReadFile;
    case RecordWrite::kFailed:
    case RecordWrite::kDamaged:
    // These two have words of their own in job_status, but share the general write number here.
    case RecordWrite::kUnconfirmed: break;
  }
  return kErrorWriteUserFile;
}

Status job_status(LogOut result, std::string_view name) {
  switch (result) {
    case LogOut::kLoggedOut:
    // The log-out stands even though the count does not, so the job succeeds; menu_error gives the
    // same result the write error.
    case LogOut::kCountNotSet: return Status::ok();
    case LogOut::kNotLoggedIn:
    // One message serves both here, while menu_error tells them apart: 0 for the first,
    // kErrorChangedUser for the second.
    case LogOut::kNotThatUser: return Status::refused(not_logged_in_message(name));
    case LogOut::kNoSuchUser: return Status::refused(no_user_named_message(name));
    case LogOut::kLockRefused: return Status::error(std::string(kUserFileBusy));
    case LogOut::kLockFailed: return Status::error(lock_failure_message(result.error()));
    case LogOut::kOpenFailed: return Status::error(std::string(kErrorOpeningUserFile));
    case LogOut::kReadFailed: return Status::error(read_failure_message(kUserFileWords, result.error()));
    case LogOut::kDamaged: return Status::error(damaged_record_message(name));
    case LogOut::kUnconfirmed: return Status::error(unconfirmed_record_message(name));
    case LogOut::kWriteFailed: break;
  }
  return Status::error(std::string(kErrorWritingUserFile));
}

int menu_error(LogOut result) {
  switch (result) {
    case LogOut::kLoggedOut:
    case LogOut::kNotLoggedIn:
    case LogOut::kLockRefused: return 0;
    case LogOut::kNotThatUser:
    case LogOut::kNoSuchUser: return kErrorChangedUser;
    case LogOut::kLockFailed: return kErrorLocksFailed;
    case LogOut::kOpenFailed: return kErrorOpenUserFile;
    case LogOut::kReadFailed: return kErrorReadFile;
    case LogOut::kCountNotSet:
    case LogOut::kWriteFailed:
    case LogOut::kDamaged:
    case LogOut::kUnconfirmed: break;
  }
  return kErrorWriteUserFile;
}

}  // namespace bk
