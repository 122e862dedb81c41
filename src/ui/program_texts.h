// The program's own texts that the message catalogue does not hold: the
// console messages of the jobs and the notices of the menus. They stand in
// one place, so that what is said in two places is said the same way.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/text/text_format.h"

namespace bk {

// Console messages.
inline constexpr std::string_view kUserFileNotFound = "Unable to find user file";
inline constexpr std::string_view kErrorOpeningUserFile = "Error opening user file";
inline constexpr std::string_view kUserFileBusy = "User file busy";
inline constexpr std::string_view kInvalidPassword = "Invalid password\n";
inline constexpr std::string_view kErrorWritingUserFile = "Error writing user file\n";
inline constexpr std::string_view kPasswordPrompt = "Please enter the password for 'super':";
inline constexpr std::string_view kPasswordWithNul = "A password cannot hold a NUL byte\n";
inline constexpr std::string_view kPasswordTooLong = "Password too long: at most 24 characters\n";
inline constexpr std::string_view kJsonJobsOnly = "-json is for -ulist, -liblist, -stlist, -verify and -repair";
inline std::string unknown_code_page_warning(std::string_view name) {
  return "BKADMIN_CODEPAGE=" + escape_text(name) + " names none of cp437, cp850, cp1252, latin1: cp850 is used";
}
inline constexpr std::string_view kInputEnded = "The input ended before an answer: nothing was changed";
inline constexpr std::string_view kEntriesDiffer = "Sorry, try again";
inline constexpr std::string_view kChangePasswordUsage = "Please use: bkadmin -chpwd uname\n";
inline constexpr std::string_view kCreateUsage = "Bad parms. Use: sno rto muser tntdir [dir]";
inline constexpr std::string_view kStylesFileDamaged = "Styles file is damaged";
inline constexpr std::string_view kNoTerminal = "Error initializing menu system";

// The words for a lock that the file system's lock service refused (not
// another holder), with the system's error.
inline std::string lock_failure_message(int error) {
  return std::string("Locks do not work on this drive: ") + std::strerror(error);
}

// The words for a read that the drive answered with an error, or with less
// than the file holds: `file` is the kind of file ("user file"), `error`
// the system's error.
inline constexpr std::string_view kUserFileWords = "user file";
inline constexpr std::string_view kStylesFileWords = "styles file";
inline constexpr std::string_view kLibraryWords = "library";
inline std::string read_failure_message(std::string_view file, int error) {
  return "Error reading " + std::string(file) + ": " + std::strerror(error);
}

// A user's name as a message shows it: no more than a record holds (27
// bytes), its control bytes and bytes above 0x7F escaped, so that a name
// that any workstation wrote never garbles a terminal or floods it.
inline std::string shown_name(std::string_view name) {
  constexpr std::size_t kStoredName = 27;
  std::string shown = escape_text(name.substr(0, kStoredName));
  if (name.size() > kStoredName) shown += "...";
  return shown;
}

// The words for a record of user `name` that could be neither written nor
// put back as it was.
inline std::string damaged_record_message(std::string_view name) {
  return "Error writing user file: the record of '" + shown_name(name) + "' may be damaged\n";
}
inline std::string not_logged_in_message(std::string_view name) {
  return "User '" + shown_name(name) + "' is not logged in";
}
inline std::string no_user_named_message(std::string_view name) { return "No user named '" + shown_name(name) + "'"; }
inline std::string user_exists_message(std::string_view name) { return "User '" + shown_name(name) + "' exists"; }
inline std::string cannot_delete_message(std::string_view name) {
  return "User '" + shown_name(name) + "' cannot be deleted";
}
inline constexpr std::string_view kLibraryDamaged = "Library is damaged";
inline constexpr std::string_view kUnableToOpenLibrary = "Unable to open library";
// Notices of the menus, shown until a key is pressed.
// A write the drive answered with an error and did not confirm.
inline std::string unconfirmed_record_message(std::string_view name) {
  return "Error writing user file: the record of '" + shown_name(name) +
         "' was written on this workstation; the drive did not confirm it\n";
}
inline std::string unconfirmed_record_notice(std::string_view name) {
  return "The record of '" + shown_name(name) + "' was written here; the drive did not confirm it: check it";
}
inline constexpr std::string_view kPasswordUnconfirmed =
    "Password changed on this workstation; the drive did not confirm it";
inline std::string damaged_record_notice(std::string_view name) {
  return "The record of '" + shown_name(name) + "' may be damaged: check it before anyone logs in with it";
}
// After a save that replaced the styles file but could not make its
// backup; one line of the screen.
inline std::string backup_kept_as_notice(std::string_view backup, std::string_view kept_as) {
  return "Saved; " + std::string(backup) + " could not be made, the previous file is " + std::string(kept_as);
}
inline std::string backup_missed_notice(std::string_view backup) {
  return "Saved; " + std::string(backup) + " could not be made: the previous file was not kept";
}
// A log-in file that a log out left where it was, `shown` as the output
// it goes to can show it.
inline std::string login_file_kept_message(std::string_view shown, std::string_view why) {
  return "Log-in file '" + std::string(shown) + "' kept: " + std::string(why);
}
// The same as a line of the jobs' standard error, the name escaped.
inline std::string login_file_kept_warning(std::string_view login_file, std::string_view why) {
  return login_file_kept_message(escape_text(login_file), why) + "\n";
}
// The notice of a log-in file that a log out kept, for a screen `columns`
// wide: the front of a long name gives way to why it was kept. The screen
// shows each byte of the name as its cell.
inline std::string login_file_kept_notice(std::string_view login_file, std::string_view why, int columns) {
  constexpr std::string_view kCut = "...";
  const std::size_t fixed = login_file_kept_message("", why).size();
  const auto width = static_cast<std::size_t>(std::max(columns, 0));
  if (fixed + login_file.size() <= width) return login_file_kept_message(login_file, why);
  const std::size_t tail = std::min(login_file.size(), width > fixed + kCut.size() ? width - fixed - kCut.size() : 0);
  return login_file_kept_message(std::string(kCut) + std::string(login_file.substr(login_file.size() - tail)), why);
}
// A log out (or the deletion of a logged-in user) done whose count could
// not be written.
inline constexpr std::string_view kCountNotSetWarning =
    "Logged out, but the count of users logged in could not be written: -repair sets it\n";
// A count written, but answered with an error, and not to be read back.
inline constexpr std::string_view kCountUnknownMessage =
    "Error writing user file: the count of users logged in may not be set, run -repair again";
inline constexpr std::string_view kUserListFull = "The list holds 32767 users, as many as it can: nothing was added";
inline constexpr std::string_view kLastHelpPage = "This is the last page of the topic";
inline constexpr std::string_view kFirstHelpPage = "This is the first page of the topic";
inline std::string library_not_opened_notice(std::string_view library, std::string_view why) {
  return "The library " + std::string(library) + " cannot be opened: " + std::string(why);
}
inline std::string no_spec_directory_notice(std::string_view directory) {
  return "The spec directory " + std::string(directory) + " cannot be entered: no library to offer";
}
// After the libraries: the directory the run began in is gone.
inline std::string no_return_notice(std::string_view directory) {
  return "Cannot go back to " + std::string(directory) +
         ": the user file may not be found until the program starts again";
}

}  // namespace bk
