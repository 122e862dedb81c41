#include "app/run_program.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/exit_program.h"
#include "app/options.h"
#include "runtime/console.h"
#include "runtime/platform.h"
#include "runtime/version.h"
#include "styles/run_styles.h"
#include "ui/error_reporter.h"
#include "users/change_password.h"
#include "users/create_user_file.h"
#include "users/login.h"
#include "users/user_file_search.h"

namespace bk {
namespace {

void end_on_failure(const Status& status) {
  if (!status.is_ok()) exit_program(1, status.message());
}

const ConsoleIo& system_console() {
  static const ConsoleIo console{
      [](std::string_view prompt) { return read_password(prompt); },
      [](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
      }};
  return console;
}

std::string require_user_file(Platform& platform) {
  std::optional<std::string> path = find_user_file(platform, program_state().program_name);
  if (!path) exit_program(1, kUserFileNotFound);
  return *path;
}

void list_styles_job(Platform& platform) {
  const std::string path = require_user_file(platform);
  Login login;
  end_on_failure(login_user(platform, path, "super", system_console().read_password, login));
  const StylesHooks hooks{report_error_on_console,
                          [](std::string_view text) {
                            std::fwrite(text.data(), 1, text.size(), stdout);
                            std::fflush(stdout);
                          },
                          nullptr};
  run_styles(platform, login.header.tntdir, /*list_only=*/true, hooks);
}

void interactive_mode(Platform& platform) {
  const std::string saved_directory = platform.current_directory();
  (void)saved_directory;
  require_user_file(platform);
  // This build has no screen yet.
  exit_program(1, "Error initializing menu system");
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
  } else {
    interactive_mode(platform);
  }
  return 0;
}

}  // namespace bk
