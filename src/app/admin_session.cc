#include "app/admin_session.h"

#include "app/status_line.h"
#include "runtime/text/paths.h"
#include "runtime/text/text_format.h"
#include "specs/library_form.h"
#include "specs/spec_library_editor.h"
#include "styles/styles_editor.h"
#include "ui/program_texts.h"
#include "users/log_outs.h"
#include "users/user_names.h"

namespace bk {

void trim_admin_menu(MenuDef& admin, bool tooltech, std::uint8_t muser) {
  if (tooltech) return;
  admin.count = static_cast<std::uint16_t>(admin.count - 1);
  if (muser == 0) admin.count = static_cast<std::uint16_t>(admin.count - 1);
}

AdminSession::AdminSession(Platform& platform, Terminal& terminal, std::string user_file_path,
                           const SessionOptions& options, std::string saved_directory, File opened)
    : platform_(platform),
      screen_(terminal, platform, state_),
      menus_(make_menus()),
      context_{platform, screen_, menus_, options.tooltech, [this](int error) { screen_.show_message(error); }},
      user_file_(platform, std::move(user_file_path), std::move(opened)),
      saved_directory_(std::move(saved_directory)) {
  state_.help.menu = &menus_.help;
  state_.help.lines = 8;
}

void AdminSession::place_for(const Screen& screen) {
  place_menus(menus_, screen.rows());
  state_.help.row = screen.rows() - 12;
  state_.help.columns = screen.columns();
}

void AdminSession::after_resize(Screen& screen) {
  place_for(screen);
  screen.cells().clear_rows(0, screen.rows());
  status_line_.reset();
}

SessionResult AdminSession::run() {
  screen_.listen(this);
  place_for(screen_);
  Status status = login_user(
      user_file_, "super",
      [this](std::string_view prompt) {
        // The header has been read: help works in the dialog.
        state_.help.file_path = join_path(login_.header.tntdir, kHelpFileName);
        return screen_.input_dialog(prompt, 25);
      },
      // The ADMIN menu may be left without a visit to the user file.
      login_, nullptr, AfterLogIn::kClose);
  // Input that ended in the dialog (Ctrl-C, SIGTERM, a hang-up) is no wrong
  // password: the program ends without a question.
  if (!status.is_ok()) return {screen_.closed() ? SessionEnd::kInterrupted : SessionEnd::kFatal, status};
  state_.help.file_path = login_.help_file_path;
  trim_admin_menu(menus_.admin, context_.tooltech, login_.header.muser);

  // A clean screen for the ADMIN menu; the status line keeps what it shows.
  screen_.cells().clear_rows(0, screen_.status_row());
  run_menu(screen_, menus_.admin, *this, &AdminSession::admin_menu_handler);
  return {screen_.closed() ? SessionEnd::kInterrupted : SessionEnd::kQuit, Status::ok()};
}

HandlerResult AdminSession::admin_menu_handler(MenuDef& menu, MenuEvent event, bool leave) {
  if (event == MenuEvent::kStart) return HandlerResult::kRun;
  if (leave) return HandlerResult::kStay;  // the ADMIN menu is left only through QUIT

  // Everything above the menu's two rows comes back as it was.
  std::unique_ptr<Window> saved = screen_.open_window(0, 0, screen_.rows() - 2, screen_.columns());
  if (saved) screen_.copy_window(*saved);

  HandlerResult result = HandlerResult::kStay;
  switch (menu.current_id) {
    case command::kStyles: run_styles(context_, login_.header.tntdir, user_file_.identity()); break;
    case command::kQuit: result = HandlerResult::kEnd; break;
    case command::kUserNames: run_user_names(context_, user_file_); break;
    case command::kLogOuts: run_log_outs(context_, user_file_); break;
    case command::kConversionSpec: conversion_spec(); break;
    default: break;
  }
  if (saved) screen_.show_window(*saved);
  return result;
}

void AdminSession::conversion_spec() {
  // Libraries are picked and opened in the spec directory, and only there.
  if (platform_.change_directory(login_.header.tntdir) != 0) {
    screen_.notice(no_spec_directory_notice(login_.header.tntdir));
    screen_.read_key();
    return;
  }
  LibraryForm form(context_);
  if (run_menu(screen_, menus_.library_name, form, &LibraryForm::library_form_handler) == MenuOutcome::kAccepted) {
    edit_spec_library(context_, form.library_name());
  }
  // The user file may be named from the directory the run began in.
  if (platform_.change_directory(saved_directory_) != 0) {
    screen_.notice(no_return_notice(escape_text(saved_directory_)));
    screen_.read_key();
  }
}

}  // namespace bk
