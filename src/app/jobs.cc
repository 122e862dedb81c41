#include "app/jobs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/exit_program.h"
#include "app/installation_check.h"
#include "app/options.h"
#include "app/repair.h"
#include "runtime/drive/mount_check.h"
#include "runtime/terminal/console.h"
#include "runtime/text/paths.h"
#include "runtime/text/text_format.h"
#include "runtime/text/typed_text.h"
#include "specs/library_listing.h"
#include "styles/style_listing.h"
#include "ui/error_help.h"
#include "ui/error_reporter.h"
#include "ui/program_texts.h"
#include "users/change_password.h"
#include "users/create_user_file.h"
#include "users/log_out.h"
#include "users/login.h"
#include "users/user_batch.h"
#include "users/user_file_search.h"
#include "users/user_jobs.h"
#include "users/user_listing.h"

namespace bk {
namespace {

// A refusal asks for status 1 and any other failure for 2, which exit_program lowers to 1 unless a
// job made for scripts runs. An ok status simply returns.
void end_on_failure(const Status& status) {
  if (!status.is_ok()) exit_program(status.is_refused() ? kExitRefused : kExitFailed, status.message());
}

// The results are ignored here: an error on standard output stays in the stream's flag, which
// finish_output tests.
void write_to(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

const ConsoleIo& system_console() {
  // A script's answers come through a pipe: no prompt there for cron to
  // mail, and input that ends before an answer is no answer (an empty
  // password set by a script that gave none would open the account).
  static const ConsoleIo console{[](std::string_view prompt) {
                                   const bool for_scripts = program_state().for_scripts;
                                   const std::string answer =
                                       read_password(!for_scripts || input_is_terminal() ? prompt : std::string_view());
                                   if (for_scripts && input_ended_before_answer()) {
                                     exit_program(kExitFailed, kInputEnded);
                                   }
                                   // Never shown: a password is named, not told.
                                   return in_code_page(answer, "(the password typed)");
                                 },
                                 [](std::string_view text) { write_to(stderr, text); }};
  return console;
}

}  // namespace

std::string in_code_page(const std::string& given, std::string_view shown) {
  const CodePage& code_page = installation_code_page();
  std::optional<std::string> bytes = TypedText::of_environment().to_code_page(given, code_page);
  if (!bytes) exit_program(kExitFailed, not_in_code_page_message(code_page, shown));
  return *std::move(bytes);
}

namespace {

// The jobs that only super may run ask for its password first.
// `then`: kClose for a job that does not open the user file again.
Login login_super(UserFile& user_file, AfterLogIn then = AfterLogIn::kGiveBack) {
  Login login;
  end_on_failure(login_user(user_file, "super", system_console().read_password, login, nullptr, then));
  return login;
}

void create_job(Platform& platform, const Options& options) {
  std::string created;
  end_on_failure(create_user_file(platform, options.params, created));
}

void change_password_job(Platform& platform, const Options& options) {
  // The file the job searched for, looked at once: each look is a round
  // trip on a network drive.
  end_on_failure(change_password(platform, program_state().program_name, options.params, system_console(),
                                 [&](const std::string& path, const std::optional<FileInfo>& found) {
                                   warn_of_local_locks(platform, path, found);
                                 }));
}

ListingForm form_of(const Options& options) { return options.json ? ListingForm::kJson : ListingForm::kText; }

void list_styles_job(Platform& platform, const Options& options) {
  UserFile user_file(platform, require_user_file(platform));
  const Login login = login_super(user_file, AfterLogIn::kClose);
  // Written in large pieces as the records are read.
  const Status listed = list_styles_file(platform, login.header.tntdir, report_error_on_console, write_out,
                                         form_of(options), user_file.identity());
  finish_output();
  // Status 1 for the Part's -stlist; 2, could not list, for a script's.
  if (!listed.is_ok()) exit_program(kExitFailed, listed.message());
}

void list_users_job(Platform& platform, const Options& options) {
  UserFile user_file(platform, require_user_file(platform));
  (void)login_super(user_file);
  end_on_failure(list_users(user_file, write_out, form_of(options)));
  finish_output();
}

// "-" for the name: the rest of standard input, after super's password,
// is a batch of users.
constexpr std::string_view kBatchParameter = "-";

// A batch: checked whole, then applied in one pass. Refused lines are
// listed on standard error and nothing is written (status 1); a pass that
// ends part way lists the lines it did, then why it stopped (status 2).
void batch_job(Platform& platform, BatchJob job) {
  UserFile user_file(platform, require_user_file(platform));
  warn_of_local_locks(platform, user_file.path(), user_file.found());
  // The file the log-in opened is the batch's: one open on the drive.
  File opened;
  Login login;
  end_on_failure(login_user(user_file, "super", system_console().read_password, login, &opened));
  const std::optional<std::string> text = read_rest_of_input(job == BatchJob::kAdd || job == BatchJob::kSetPassword);
  if (!text) exit_program(kExitFailed, "Error reading standard input: " + std::string(std::strerror(errno)));
  const ParsedBatch parsed = parse_batch(*text, job, TypedText::of_environment(), installation_code_page());
  const BatchResult result = run_batch(user_file, job, parsed, std::move(opened));
  const auto line_text = [](const LineNote& note, std::string_view what) {
    return "line " + std::to_string(note.number) + ": " + std::string(what) + note.text + "\n";
  };
  std::string notes;
  for (const LineNote& note : result.refused) notes += line_text(note, "");
  for (const LineNote& note : result.passed_over) notes += line_text(note, "passed over: ");
  for (const std::string& warning : result.warnings) notes += warning;
  write_to(stderr, notes);
  if (result.end == BatchResult::End::kRefused) {
    exit_program(kExitRefused, std::to_string(result.refused.size()) +
                                   (result.refused.size() == 1 ? " line" : " lines") + " refused: nothing was changed");
  }
  std::string out;
  if (result.end == BatchResult::End::kFailed) {
    for (const LineNote& note : result.done) out += line_text(note, "");
  }
  out += std::to_string(result.done.size()) + (result.done.size() == 1 ? " user " : " users ") +
         std::string(batch_verb(job)) + "\n";
  if (!program_state().from_front_end) write_to(stdout, out);
  finish_output();
  if (result.end == BatchResult::End::kFailed) exit_program(kExitFailed, result.failure);
}

void log_out_job(Platform& platform, const Options& options) {
  if (options.params[0] == kBatchParameter) return batch_job(platform, BatchJob::kLogOut);
  UserFile user_file(platform, require_user_file(platform));
  warn_of_local_locks(platform, user_file.path(), user_file.found());
  (void)login_super(user_file);
  const std::string& name = options.params[0];
  end_on_failure(log_out_by_name(user_file, name, [](std::string_view text) { write_to(stderr, text); }));
  if (!program_state().from_front_end) write_to(stdout, "User '" + shown_name(name) + "' logged out\n");
  finish_output();
}

// The faults are the answer, one line each on standard output: status 1
// when there are any, 2 when a file could not be checked.
[[noreturn]] void end_with(const InstallationCheck& check) {
  // Flushed before the status is chosen: if the faults could not be written, the job ends with
  // that failure instead of a count nobody could read.
  finish_output();
  // Unchecked files outrank faults: 3 faults with 1 file unchecked gives 2, 3 faults with none
  // unchecked gives 1, and no faults gives 0.
  std::exit(check.unchecked != 0 ? kExitFailed : check.faults != 0 ? kExitRefused : kExitDone);
}

void verify_job(Platform& platform, const Options& options) {
  UserFileSearch found = require_user_file(platform);
  end_with(check_installation(platform, *found.path, write_out, form_of(options), "fault", std::move(found.opened)));
}

// Says on standard output what a job did, unless started by the front end.
void say_done(const std::string& text) {
  if (!program_state().from_front_end) write_to(stdout, text + "\n");
  finish_output();
}

void add_user_job(Platform& platform, const Options& options) {
  if (options.params[0] == kBatchParameter) return batch_job(platform, BatchJob::kAdd);
  UserFile user_file(platform, require_user_file(platform));
  warn_of_local_locks(platform, user_file.path(), user_file.found());
  const std::string& name = options.params[0];
  (void)login_super(user_file);
  if (const std::optional<std::string> refused = refused_user_name(name)) exit_program(kExitFailed, *refused);
  std::string password;
  end_on_failure(read_new_password(system_console(), password));
  end_on_failure(add_user_by_name(user_file, name, password));
  say_done("User '" + shown_name(name) + "' added");
}

void set_password_job(Platform& platform, const Options& options) {
  if (options.params[0] == kBatchParameter) return batch_job(platform, BatchJob::kSetPassword);
  UserFile user_file(platform, require_user_file(platform));
  warn_of_local_locks(platform, user_file.path(), user_file.found());
  const std::string& name = options.params[0];
  (void)login_super(user_file);
  std::string password;
  end_on_failure(read_new_password(system_console(), password));
  end_on_failure(set_password_by_name(user_file, name, password));
  say_done("Password set for '" + shown_name(name) + "'");
}

void delete_user_job(Platform& platform, const Options& options) {
  if (options.params[0] == kBatchParameter) return batch_job(platform, BatchJob::kDelete);
  UserFile user_file(platform, require_user_file(platform));
  warn_of_local_locks(platform, user_file.path(), user_file.found());
  const std::string& name = options.params[0];
  (void)login_super(user_file);
  end_on_failure(delete_user_by_name(user_file, name, [](std::string_view text) { write_to(stderr, text); }));
  say_done("User '" + shown_name(name) + "' deleted");
}

// The way back when super's password is lost: no old password, but only
// for root or the user file's owner, who is asked nothing before that.
void reset_super_job(Platform& platform, const Options&) {
  UserFile user_file(platform, require_user_file(platform));
  warn_of_local_locks(platform, user_file.path(), user_file.found());
  end_on_failure(may_reset_super(user_file));
  std::string password;
  end_on_failure(read_new_password(system_console(), password));
  end_on_failure(reset_super_password(user_file, password));
  say_done("Password reset for 'super'");
}

// Mends and what is left are the answer, on standard output, as -verify's.
void repair_job(Platform& platform, const Options& options) {
  UserFile user_file(platform, require_user_file(platform));
  warn_of_local_locks(platform, user_file.path(), user_file.found());
  (void)login_super(user_file);
  InstallationCheck left;
  const Status repaired = repair_installation(user_file, write_out, left, form_of(options));
  finish_output();
  end_on_failure(repaired);
  end_with(left);
}

void list_library_job(Platform& platform, const Options& options) {
  UserFile user_file(platform, require_user_file(platform));
  const Login login = login_super(user_file, AfterLogIn::kClose);
  // As the LIBRARY NAME field takes it: from the spec directory, or a path
  // of its own when it begins at the root.
  const std::string& name = options.params[0];
  const std::string path = !name.empty() && name.front() == '/' ? name : join_path(login.header.tntdir, name);
  const Status listed = list_library(platform, path, write_out, form_of(options));
  finish_output();
  end_on_failure(listed);
}

constexpr std::uint32_t kFirst = 1, kSecond = 2;

// The rows, in the order in which the first job given wins; a new job is
// one more row.
const Job kJobRows[] = {
    {.word = "-creat",
     .parameters = "sno rto muser tntdir [dir]",
     .summary = "create the user file tarnwel3.ini in dir",
     .run = create_job,
     .code_page_parameters = kFirst | kSecond},
    {.word = "-chpwd",
     .parameters = "uname",
     .summary = "change the password of user uname",
     .run = change_password_job,
     .code_page_parameters = kFirst},
    {.word = "-stlist",
     .summary = "list the styles (asks for super's password)",
     .run = list_styles_job,
     .has_json_form = true},
    {.word = "-ulist",
     .summary = "list the users (asks for super's password)",
     .run = list_users_job,
     .for_scripts = true,
     .has_json_form = true},
    {.word = "-logout",
     .parameters = "uname",
     .summary = "log out user uname (- reads a batch; asks for super's password)",
     .run = log_out_job,
     .for_scripts = true,
     .code_page_parameters = kFirst},
    {.word = "-verify",
     .summary = "check the user file, styles and libraries",
     .run = verify_job,
     .for_scripts = true,
     .has_json_form = true},
    {.word = "-useradd",
     .parameters = "uname",
     .summary = "add user uname (- reads a batch; asks for super's password)",
     .run = add_user_job,
     .for_scripts = true,
     .code_page_parameters = kFirst},
    {.word = "-userdel",
     .parameters = "uname",
     .summary = "delete user uname (- reads a batch; asks for super's password)",
     .run = delete_user_job,
     .for_scripts = true,
     .code_page_parameters = kFirst},
    {.word = "-setpwd",
     .parameters = "uname",
     .summary = "set user uname's password (- reads a batch; asks for super's password)",
     .run = set_password_job,
     .for_scripts = true,
     .code_page_parameters = kFirst},
    {.word = "-resetsuper",
     .summary = "give super a new password (root or the user file's owner)",
     .run = reset_super_job,
     .for_scripts = true},
    {.word = "-repair",
     .summary = "mend, then check as -verify (asks for super's password)",
     .run = repair_job,
     .for_scripts = true,
     .has_json_form = true},
    {.word = "-liblist",
     .parameters = "library",
     .summary = "list a library (asks for super's password)",
     .run = list_library_job,
     .for_scripts = true,
     .has_json_form = true},
};

// Options keep a bit for each job given.
static_assert(std::size(kJobRows) <= 32, "a bit of Options::jobs for each job");

}  // namespace

const std::span<const Job> kJobs = kJobRows;

std::string usage_message(const Job& job) {
  std::string text = "Please use: bkadmin " + std::string(job.word);
  if (!job.parameters.empty()) text += " " + std::string(job.parameters);
  return text;
}

// Counts spaces and adds one, so the words must stand one space apart with none at the ends:
// "uname" gives 1 and an empty text 0. An optional word counts too: the -creat row gives 5, with
// [dir] among them, so the result is an exact count only for rows without brackets.
std::size_t parameter_count(const Job& job) {
  const std::string_view words = job.parameters;
  return words.empty() ? 0 : static_cast<std::size_t>(std::count(words.begin(), words.end(), ' ')) + 1;
}

void warn_of_local_locks(Platform& platform, const std::string& path, const std::optional<FileInfo>& found) {
  if (program_state().from_front_end) return;
  if (const std::optional<std::string> warning =
          found ? mount_lock_warning(platform, *found) : mount_lock_warning(platform, path)) {
    write_to(stderr, program_state().program_name + ": warning: " + *warning + "\n");
  }
}

UserFileSearch require_user_file(Platform& platform) {
  UserFileSearch found = find_user_file(platform, program_state().program_name);
  if (found.read_error != 0) {
    exit_program(kExitFailed, read_failure_message("user file " + escape_text(found.unread), found.read_error));
  }
  if (!found.path) {
    if (!found.passed_over.empty() && !program_state().from_front_end) {
      write_to(stderr,
               program_state().program_name + ": " + passed_over_message(escape_text(found.passed_over)) + "\n");
    }
    // A script (under cron, in the account's home) is told where it looked.
    if (program_state().for_scripts) {
      exit_program(kExitFailed, std::string(kUserFileNotFound) + ": no " + std::string(kUserFileName) +
                                    " beside the program, in the current directory (" +
                                    escape_text(platform.current_directory()) + ") or along PATH");
    }
    exit_program(kExitFailed, kUserFileNotFound);
  }
  return found;
}

}  // namespace bk
