#include "app/run_program.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/admin_session.h"
#include "app/exit_program.h"
#include "app/installation_check.h"
#include "app/options.h"
#include "runtime/console.h"
#include "runtime/curses_terminal.h"
#include "runtime/platform.h"
#include "runtime/version.h"
#include "styles/style_listing.h"
#include "styles/styles_visit.h"
#include "ui/error_help.h"
#include "ui/error_reporter.h"
#include "users/change_password.h"
#include "users/create_user_file.h"
#include "users/log_outs.h"
#include "users/login.h"
#include "users/user_listing.h"
#include "users/user_file_search.h"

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

std::string require_user_file(Platform& platform) {
  std::optional<std::string> path = find_user_file(platform, program_state().program_name);
  if (!path) exit_program(1, kUserFileNotFound);
  return *path;
}

void write_out(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The jobs that only super may run ask for its password first.
Login login_super(UserFile& user_file) {
  Login login;
  end_on_failure(login_user(user_file, "super", system_console().read_password, login));
  return login;
}

void list_styles_job(Platform& platform) {
  UserFile user_file(platform, require_user_file(platform));
  const Login login = login_super(user_file);
  bool damaged = false;
  const auto report = [&](int error) {
    if (error == kErrorDamagedFile) {
      damaged = true;
    } else {
      report_error_on_console(error);
    }
  };
  // Written in large pieces as the records are read.
  list_styles_file(platform, login.header.tntdir, report, write_out);
  std::fflush(stdout);
  if (damaged) exit_program(1, "Styles file is damaged");
}

void list_users_job(Platform& platform) {
  UserFile user_file(platform, require_user_file(platform));
  (void)login_super(user_file);
  end_on_failure(list_users(user_file, write_out));
  std::fflush(stdout);
}

void log_out_job(Platform& platform, const std::vector<std::string>& params) {
  UserFile user_file(platform, require_user_file(platform));
  if (params.empty()) exit_program(1, "Please use: bkadmin -logout uname");
  (void)login_super(user_file);
  end_on_failure(log_out_by_name(user_file, params[0], [](std::string_view text) { write_to(stderr, text); }));
  if (!program_state().from_front_end) write_to(stdout, "User '" + params[0] + "' logged out\n");
}

// Damage is reported on standard output, one line each, and ends with
// status 1 without waiting: the lines are the answer.
void verify_job(Platform& platform) {
  const std::string path = require_user_file(platform);
  const std::size_t faults = check_installation(platform, path, write_out);
  std::fflush(stdout);
  std::exit(faults == 0 ? 0 : 1);
}

void interactive_mode(Platform& platform, const Options& options) {
  const std::string saved_directory = platform.current_directory();
  const std::string path = require_user_file(platform);
  catch_termination_signals();
  std::unique_ptr<CursesTerminal> terminal = CursesTerminal::start(24, 80);
  if (!terminal) exit_program(1, "Error initializing menu system");
  ProgramState& state = program_state();
  state.end_screen = [&terminal] { terminal->end(); };
  state.release_screen = [&terminal] { terminal->release(); };
  state.screen_started = true;
  terminal->set_colours(static_cast<ColourSet>(options.colour_set), options.colour_chosen);

  AdminSession session(platform, *terminal, path, {.tooltech = options.tooltech}, saved_directory);
  const SessionResult result = session.run();
  switch (result.end) {
    case SessionEnd::kQuit: exit_program(0);
    case SessionEnd::kFatal: exit_program(1, result.failure.message());
    case SessionEnd::kInterrupted:
      // A hang-up or a signal: the terminal is put back and nothing is asked.
      if (state.from_front_end) {
        terminal->release();
      } else {
        terminal->end();
      }
      std::exit(1);
  }
}

}  // namespace

int run_program(int argc, char** argv) {
  ProgramState& state = program_state();
  state.program_name = argc > 0 ? argv[0] : "bkadmin";
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

  const OptionScan scan = scan_options(args);
  state.from_front_end = scan.options.from_front_end;
  switch (scan.outcome) {
    case OptionScan::Outcome::kPrintVersion:
      std::printf("%s\n", version_text(state.program_name).c_str());
      return 0;
    case OptionScan::Outcome::kPrintUsage:
      write_to(stdout, kUsageText);
      return 0;
    case OptionScan::Outcome::kUnknownOption:
      exit_program(1, "Unknown option \"" + scan.unknown_option + "\"");
    case OptionScan::Outcome::kRun: break;
  }

  Platform& platform = system_platform();
  const Options& options = scan.options;
  if (options.create) {
    std::string created;
    end_on_failure(create_user_file(platform, options.params, created));
  } else if (options.change_password) {
    end_on_failure(
        change_password(platform, state.program_name, options.params, system_console()));
  } else if (options.list_styles) {
    list_styles_job(platform);
  } else if (options.list_users) {
    list_users_job(platform);
  } else if (options.log_out) {
    log_out_job(platform, options.params);
  } else if (options.verify) {
    verify_job(platform);
  } else {
    interactive_mode(platform, options);
  }
  return 0;
}

}  // namespace bk
