#include "app/run_program.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/admin_session.h"
#include "app/exit_program.h"
#include "app/jobs.h"
#include "app/options.h"
#include "runtime/drive/platform.h"
#include "runtime/terminal/console.h"
#include "runtime/terminal/curses_terminal.h"
#include "runtime/text/code_page.h"
#include "runtime/text/text_format.h"
#include "runtime/text/version.h"
#include "ui/program_texts.h"
#include "ui/screen.h"

namespace bk {
namespace {

void interactive_mode(Platform& platform, const Options& options) {
  const std::string saved_directory = platform.current_directory();
  UserFileSearch found = require_user_file(platform);
  const std::string path = *found.path;
  warn_of_local_locks(platform, path, found.opened.opened());
  catch_termination_signals();
  ProgramState& state = program_state();
  std::string why;
  std::unique_ptr<CursesTerminal> terminal = CursesTerminal::start(Screen::kMinRows, Screen::kMinColumns, why);
  if (!terminal) {
    // The reason on a line of its own, before the console text as it stands.
    if (!state.from_front_end) std::fprintf(stderr, "%s: %s\n", state.program_name.c_str(), why.c_str());
    exit_program(1, kNoTerminal);
  }
  state.end_screen = [&terminal] { terminal->end(); };
  state.release_screen = [&terminal] { terminal->release(); };
  state.screen_started = true;
  terminal->set_colours(static_cast<ColourSet>(options.colour_set), options.colour_chosen);

  AdminSession session(platform, *terminal, path, {.tooltech = options.tooltech}, saved_directory,
                       std::move(found.opened));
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
      // Ended at once, without the exit handlers: the terminal is gone or
      // going, and a handler (a sanitizer's leak check, which forks a
      // helper into the same process group) would meet the same hang-up
      // and never return.
      std::fflush(nullptr);
      std::_Exit(1);
  }
}

}  // namespace

int run_program(int argc, char** argv) {
  ProgramState& state = program_state();
  state.program_name = argc > 0 ? argv[0] : "bkadmin";
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

  const OptionScan scan = scan_options(args);
  state.from_front_end = scan.options.from_front_end;
  const Job* job = scan.options.job();
  // -json is for scripts wherever it is given (-json -stlist too).
  state.for_scripts = job != nullptr && (job->for_scripts || (scan.options.json && job->has_json_form));
  switch (scan.outcome) {
    case OptionScan::Outcome::kPrintVersion:
      std::printf("%s\n", version_text(state.program_name).c_str());
      finish_output();
      return 0;
    case OptionScan::Outcome::kPrintUsage:
      std::fwrite(usage_text().data(), 1, usage_text().size(), stdout);
      finish_output();
      return 0;
    case OptionScan::Outcome::kUnknownOption:
      exit_program(kExitFailed, "Unknown option \"" + scan.unknown_option + "\"");
    case OptionScan::Outcome::kRun: break;
  }

  Platform& platform = system_platform();
  const Options& options = scan.options;
  if (options.json && (job == nullptr || !job->has_json_form)) exit_program(kExitFailed, kJsonJobsOnly);
  std::string unknown_code_page;
  (void)installation_code_page(&unknown_code_page);
  if (!unknown_code_page.empty() && !state.from_front_end) {
    std::fprintf(stderr, "%s: warning: %s\n", state.program_name.c_str(),
                 unknown_code_page_warning(unknown_code_page).c_str());
  }
  if (job != nullptr) {
    // A script's mistake is told, not guessed at: -verify extra is no -verify.
    if (job->for_scripts && options.params.size() != parameter_count(*job)) {
      exit_program(kExitFailed, usage_message(*job));
    }
    // Names given on the command line are the code page's, as typed in
    // the menus; paths stay the file system's bytes.
    Options decoded = options;
    for (std::size_t i = 0; i < decoded.params.size() && i < 32; ++i) {
      if ((job->code_page_parameters >> i & 1U) != 0) {
        decoded.params[i] = in_code_page(decoded.params[i], escape_text(decoded.params[i]));
      }
    }
    job->run(platform, decoded);
  } else {
    interactive_mode(platform, options);
  }
  return 0;
}

}  // namespace bk
