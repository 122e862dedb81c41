#include "app/jobs.h"

#include <cstdio>
#include <cstdlib>

#include "app/exit_program.h"
#include "app/installation_check.h"
#include "app/options.h"
#include "app/repair.h"
#include "runtime/console.h"
#include "runtime/mount_check.h"
#include "runtime/paths.h"
#include "specs/library_listing.h"
#include "styles/style_listing.h"
#include "ui/error_help.h"
#include "ui/error_reporter.h"
#include "ui/program_texts.h"
#include "users/change_password.h"
#include "users/create_user_file.h"
#include "users/log_out.h"
#include "users/login.h"
#include "users/user_file_search.h"
#include "users/user_jobs.h"
#include "users/user_listing.h"

namespace bk {
namespace {

void end_on_failure(const Status& status) {
  if (!status.is_ok()) exit_program(1, status.message());
}

void write_to(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

const ConsoleIo& system_console() {
  static const ConsoleIo console{[](std::string_view prompt) { return read_password(prompt); },
                                 [](std::string_view text) { write_to(stderr, text); }};
  return console;
}

// The jobs that only super may run ask for its password first.
Login login_super(UserFile& user_file) {
  Login login;
  end_on_failure(login_user(user_file, "super", system_console().read_password, login));
  return login;
}

void create_job(Platform& platform, const Options& options) {
  std::string created;
  end_on_failure(create_user_file(platform, options.params, created));
}

void change_password_job(Platform& platform, const Options& options) {
  if (const std::optional<std::string> path = find_user_file(platform, program_state().program_name)) {
    warn_of_local_locks(platform, *path);
  }
  end_on_failure(change_password(platform, program_state().program_name, options.params, system_console()));
}

void list_styles_job(Platform& platform, const Options&) {
  UserFile user_file(platform, require_user_file(platform));
  const Login login = login_super(user_file);
  bool damaged = false;
  std::optional<int> read_error;
  const auto report = [&](int error) {
    if (error == kErrorDamagedFile) {
      damaged = true;
    } else if (error == kErrorReadFile) {
      read_error = last_read_failure();
    } else {
      report_error_on_console(error);
    }
  };
  // Written in large pieces as the records are read.
  list_styles_file(platform, login.header.tntdir, report, write_out);
  finish_output();
  if (read_error) exit_program(1, read_failure_message(kStylesFileWords, *read_error));
  if (damaged) exit_program(1, kStylesFileDamaged);
}

void list_users_job(Platform& platform, const Options&) {
  UserFile user_file(platform, require_user_file(platform));
  (void)login_super(user_file);
  end_on_failure(list_users(user_file, write_out));
  finish_output();
}

void log_out_job(Platform& platform, const Options& options) {
  UserFile user_file(platform, require_user_file(platform));
  warn_of_local_locks(platform, user_file.path());
  if (options.params.empty()) exit_program(1, kLogOutUsage);
  (void)login_super(user_file);
  const std::string& name = options.params[0];
  end_on_failure(log_out_by_name(user_file, name, [](std::string_view text) { write_to(stderr, text); }));
  if (!program_state().from_front_end) write_to(stdout, "User '" + shown_name(name) + "' logged out\n");
  finish_output();
}

// Damage is reported on standard output, one line each, and ends with
// status 1 without waiting: the lines are the answer.
void verify_job(Platform& platform, const Options&) {
  const std::string path = require_user_file(platform);
  const std::size_t faults = check_installation(platform, path, write_out);
  finish_output();
  std::exit(faults == 0 ? 0 : 1);
}

// The job's one parameter, or the end with its usage words.
const std::string& the_name(const Options& options, std::string_view word) {
  if (options.params.empty()) exit_program(1, "Please use: bkadmin " + std::string(word) + " uname");
  return options.params[0];
}

// Says on standard output what a job did, unless started by the front end.
void say_done(const std::string& text) {
  if (!program_state().from_front_end) write_to(stdout, text + "\n");
  finish_output();
}

void add_user_job(Platform& platform, const Options& options) {
  UserFile user_file(platform, require_user_file(platform));
  warn_of_local_locks(platform, user_file.path());
  const std::string& name = the_name(options, "-useradd");
  (void)login_super(user_file);
  if (const std::optional<std::string> refused = refused_user_name(name)) exit_program(1, *refused);
  std::string password;
  end_on_failure(read_new_password(system_console(), password));
  end_on_failure(add_user_by_name(user_file, name, password));
  say_done("User '" + shown_name(name) + "' added");
}

void set_password_job(Platform& platform, const Options& options) {
  UserFile user_file(platform, require_user_file(platform));
  warn_of_local_locks(platform, user_file.path());
  const std::string& name = the_name(options, "-setpwd");
  (void)login_super(user_file);
  std::string password;
  end_on_failure(read_new_password(system_console(), password));
  end_on_failure(set_password_by_name(user_file, name, password));
  say_done("Password set for '" + shown_name(name) + "'");
}

void delete_user_job(Platform& platform, const Options& options) {
  UserFile user_file(platform, require_user_file(platform));
  warn_of_local_locks(platform, user_file.path());
  const std::string& name = the_name(options, "-userdel");
  (void)login_super(user_file);
  end_on_failure(delete_user_by_name(user_file, name, [](std::string_view text) { write_to(stderr, text); }));
  say_done("User '" + shown_name(name) + "' deleted");
}

// Mends and what is left are the answer, on standard output; status 1 while
// anything is left.
void repair_job(Platform& platform, const Options&) {
  UserFile user_file(platform, require_user_file(platform));
  warn_of_local_locks(platform, user_file.path());
  (void)login_super(user_file);
  std::size_t left = 0;
  const Status repaired = repair_installation(user_file, write_out, left);
  finish_output();
  end_on_failure(repaired);
  std::exit(left == 0 ? 0 : 1);
}

void list_library_job(Platform& platform, const Options& options) {
  UserFile user_file(platform, require_user_file(platform));
  if (options.params.empty()) exit_program(1, "Please use: bkadmin -liblist library");
  const Login login = login_super(user_file);
  // As the LIBRARY NAME field takes it: from the spec directory, or a path
  // of its own when it begins at the root.
  const std::string& name = options.params[0];
  const std::string path = !name.empty() && name.front() == '/' ? name : join_path(login.header.tntdir, name);
  const Status listed = list_library(platform, path, write_out);
  finish_output();
  end_on_failure(listed);
}

}  // namespace

const std::array<Job, 11> kJobs = {{
    {"-creat", "sno rto muser tntdir [dir]", "create the user file tarnwel3.ini in dir", create_job},
    {"-chpwd", "uname", "change the password of user uname", change_password_job},
    {"-stlist", "", "list the styles (asks for super's password)", list_styles_job},
    {"-ulist", "", "list the users (asks for super's password)", list_users_job},
    {"-logout", "uname", "log out user uname (asks for super's password)", log_out_job},
    {"-verify", "", "check the user file, styles and libraries", verify_job},
    {"-useradd", "uname", "add user uname (asks for super's password)", add_user_job},
    {"-userdel", "uname", "delete user uname (asks for super's password)", delete_user_job},
    {"-setpwd", "uname", "set user uname's password (asks for super's password)", set_password_job},
    {"-repair", "", "mend, then check as -verify (asks for super's password)", repair_job},
    {"-liblist", "library", "list a library (asks for super's password)", list_library_job},
}};

void warn_of_local_locks(Platform& platform, const std::string& path) {
  if (program_state().from_front_end) return;
  if (const std::optional<std::string> warning = mount_lock_warning(platform, path)) {
    write_to(stderr, program_state().program_name + ": warning: " + *warning + "\n");
  }
}

std::string require_user_file(Platform& platform) {
  std::string passed_over;
  std::optional<std::string> path = find_user_file(platform, program_state().program_name, &passed_over);
  if (!path) {
    if (!passed_over.empty() && !program_state().from_front_end) {
      write_to(stderr, program_state().program_name + ": " + passed_over_message(passed_over) + "\n");
    }
    exit_program(1, kUserFileNotFound);
  }
  return *path;
}

}  // namespace bk
