/*
 * Runs whole admin sessions against a terminal in memory and checks what stands on its rows. A
 * test first queues keys, resizes and checks on the terminal, and nothing happens until run()
 * builds a session that plays them in order. A check queued with then() therefore sees the screen
 * as the keys before it left it. Scripts mostly finish with quit(), and the fixture fails a test
 * whose session ended with steps still queued.
 */
#include "app/admin_session.h"
#include "support/screen_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/terminal/memory_terminal.h"
#include "support/data_file_bytes.h"
#include "support/faulty_platform.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"

namespace bk::test {
namespace {

class AdminSessionTest : public ::testing::Test {
 protected:
  // The working directory changes first, because the paths after it are relative and must land in
  // the temporary directory.
  void SetUp() override {
    saved_ = platform_.current_directory();
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    ASSERT_EQ(mkdir("specs", 0755), 0);
    write_bytes("specs/conv.lib", spec_library_bytes({{"ONE", 0, pattern(4, 1)}}, 4));
  }
  void TearDown() override {
    // Goes back before dir_ is destroyed, so that the process is not left in a directory that is
    // gone.
    ASSERT_EQ(chdir(saved_.c_str()), 0);
    // Without this, a check that was queued but never reached would count as passed.
    EXPECT_EQ(terminal_.unused_steps(), 0u) << "the session ended before the scripted keys and checks were used up";
  }

  // Writes the user file anew, so a test may call it again between runs to change the setup. A
  // relative tntdir is taken from the directory the session starts in.
  void install(std::uint8_t muser, const std::string& super_password = "", const std::string& tntdir = "specs") {
    write_bytes(dir_.file("tarnwel3.ini"), user_file_bytes(tntdir, muser, {{"super", super_password}}));
  }
  SessionResult run(bool tooltech = false) {
    AdminSession session(platform_, terminal_, dir_.file("tarnwel3.ini"), {.tooltech = tooltech}, dir_.path());
    // Lets queued checks reach the running session's screen. The session is a local of this call,
    // so the pointer is cleared before it dies and must not be used outside a run.
    session_ = &session;
    SessionResult result = session.run();
    session_ = nullptr;
    return result;
  }
  std::string row(int r) const { return screen_row(terminal_, r); }
  // Only queues the keys, so it belongs after the other steps of a script and before run().
  void quit() {
    terminal_.type("q");
    terminal_.press(KeyCode::kEnter);
  }

  TempDir dir_;
  FaultyPlatform platform_;
  MemoryTerminal terminal_{25, 80};
  AdminSession* session_ = nullptr;
  std::string saved_;
};

// LOG OUTS appears for a muser of 3 or with tooltech; CONVERSION SPEC needs tooltech, as the case
// with muser 0 shows.
TEST_F(AdminSessionTest, AdminMenuIsTrimmedByTooltechAndMuser) {
  struct Case {
    bool tooltech;
    std::uint8_t muser;
    const char* menu;
  } cases[] = {
      {.tooltech = false, .muser = 0, .menu = "ADMIN  STYLES  USER NAMES  QUIT"},
      {.tooltech = false, .muser = 3, .menu = "ADMIN  STYLES  USER NAMES  QUIT  LOG OUTS"},
      {.tooltech = true, .muser = 0, .menu = "ADMIN  STYLES  USER NAMES  QUIT  LOG OUTS  CONVERSION SPEC"},
  };
  for (const Case& c : cases) {
    install(c.muser);
    // The check captures `c` by reference, which holds because run() plays it within the same turn
    // of the loop.
    terminal_.then([&] {
      EXPECT_EQ(row(21), c.menu);
      EXPECT_EQ(row(22), "Provides autostyling additions and modifications");
      EXPECT_EQ(terminal_.row(24).substr(53, 3), "Ins");
      EXPECT_EQ(terminal_.row(24).substr(59, 20), "ALT-H for more help ");
    });
    quit();
    EXPECT_EQ(run(c.tooltech).end, SessionEnd::kQuit) << c.menu;
  }
}

TEST_F(AdminSessionTest, LeavingIsRefusedOnlyQuitEnds) {
  install(0);
  // Three presses, so that a menu that gives way only at a repeated Esc would be caught too.
  terminal_.press(KeyCode::kEscape, 3);
  terminal_.then([&] { EXPECT_EQ(row(21).substr(0, 5), "ADMIN"); });
  quit();
  EXPECT_EQ(run().end, SessionEnd::kQuit);
  EXPECT_TRUE(terminal_.script_done());
}

TEST_F(AdminSessionTest, StoredPasswordIsAskedInAMaskedDialog) {
  install(0, "pw");
  // The password is typed in two parts so that the check between them sees the dialog with one
  // character in it.
  terminal_.type("p");
  terminal_.then([&] {
    EXPECT_NE(row(11).find("Please enter the password for 'super':"), std::string::npos) << row(11);
    EXPECT_NE(row(12).find('*'), std::string::npos);
    EXPECT_EQ(row(12).find('p'), std::string::npos) << "typed characters are never shown";
  });
  terminal_.type("w");
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] {
    EXPECT_EQ(row(12), "") << "the dialog is gone";
    EXPECT_EQ(terminal_.row(24).substr(53), "Ins   ALT-H for more help  ");
  });
  quit();
  EXPECT_EQ(run().end, SessionEnd::kQuit);

  // A second session on the same terminal and user file. No quit() is queued: the wrong password
  // ends the session, and the keys would be left over as unused steps.
  terminal_.type("pX");
  terminal_.press(KeyCode::kEnter);
  const SessionResult wrong = run();
  EXPECT_EQ(wrong.end, SessionEnd::kFatal);
  EXPECT_EQ(wrong.failure.message(), "Invalid password\n");

  // Esc leaves an empty answer, never what was typed before it.
  terminal_.type("pw");
  // What was typed is the right password, so a dialog that returned it would let the session go on
  // instead of ending it as fatal.
  terminal_.press(KeyCode::kEscape);
  EXPECT_EQ(run().end, SessionEnd::kFatal);
}

TEST_F(AdminSessionTest, PasswordIsEditedInTheDialogAsInAnyField) {
  install(0, "pw");
  // A topic for the dialog's help key to show; its text "keys" is what the check on row 14 looks
  // for.
  write_bytes("specs/tarnweln.hlp",
              std::vector<std::uint8_t>{'[', 'A', 'A', ']', ' ', 'K', '\n', 'k', 'e', 'y', 's', '\n'});
  // Left puts the cursor on x and Delete leaves "pq". Left again puts it on q, and in overwrite
  // mode w replaces q, giving "pw". Had w been inserted instead, the answer would be "pwq" and the
  // session would end as fatal.
  terminal_.type("pqx");
  terminal_.press(KeyCode::kLeft);
  terminal_.press(KeyCode::kDelete);  // p q
  terminal_.press(KeyCode::kLeft);
  terminal_.press(KeyCode::kInsert);  // overwrite
  terminal_.type("w");                // p w
  terminal_.press(KeyCode::kInsert);
  terminal_.then([&] { EXPECT_NE(row(12).find("**"), std::string::npos); });
  terminal_.press(KeyCode::kHelp);  // F1: help on the keys, over the dialog
  terminal_.then([&] { EXPECT_NE(row(14).find("keys"), std::string::npos) << row(14); });
  // Must close the help alone. If it reached the dialog too, the answer would be empty and the
  // password wrong.
  terminal_.press(KeyCode::kEscape);
  terminal_.press(KeyCode::kEnter);
  quit();
  EXPECT_EQ(run().end, SessionEnd::kQuit);
}

TEST_F(AdminSessionTest, AnErrorInAnItemIsShownAndTheAdminMenuComesBack) {
  install(0);
  terminal_.type("s");
  terminal_.press(KeyCode::kEnter);  // STYLES: there is no styles file
  terminal_.then([&] {
    // The hint to the error's help shows with the message itself.
    EXPECT_EQ(row(23), "Styles file not found or empty");
    EXPECT_EQ(terminal_.row(24).substr(59, 20), "ALT-E for error help");
  });
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] {
    EXPECT_EQ(row(23), "");
    EXPECT_EQ(row(21).substr(0, 13), "ADMIN  STYLES");
    EXPECT_EQ(terminal_.row(24).substr(59, 20), "ALT-H for more help ");
  });
  quit();
  EXPECT_EQ(run().end, SessionEnd::kQuit);
  // The failed visit to STYLES still leaves a file of 8 bytes where there was none.
  EXPECT_EQ(read_bytes(dir_.file("specs/styles.twx")).size(), 8u);
}

TEST_F(AdminSessionTest, AltEOnAMessageOpensItsHelpAndOnlyErrorsWithHelpOfferIt) {
  install(0);
  write_bytes("specs/tarnweln.hlp", std::vector<std::uint8_t>{'[',  'X', 'E', '9', '8', '0', '0', ']', ' ', 'S', 'F',
                                                              '\n', 'n', 'o', ' ', 's', 't', 'y', 'l', 'e', 's', '\n'});
  terminal_.type("s");
  terminal_.press(KeyCode::kEnter);  // error 1, which has help
  terminal_.press(KeyCode::kErrorHelp);
  // Looks at the session's own cells rather than the terminal's rows, which is possible only while
  // run() is under way.
  terminal_.then([&] { EXPECT_NE(session_->screen().cells().row_text(14).find("no styles"), std::string::npos); });
  terminal_.press(KeyCode::kEscape);
  terminal_.press(KeyCode::kEnd);
  terminal_.press(KeyCode::kEnter);  // CONVERSION SPEC
  // Done at once and not as a step, so the file is already there when the session starts. Its
  // three bytes are no whole library, which brings up the error.
  write_bytes("specs/short.lib", {1, 2, 3});
  terminal_.type("short.lib");
  terminal_.press(KeyCode::kEnter);  // error 3, which has no help
  terminal_.then([&] { EXPECT_EQ(terminal_.row(24).substr(59, 20), "ALT-H for more help "); });
  terminal_.press(KeyCode::kEnter);
  quit();
  EXPECT_EQ(run(true).end, SessionEnd::kQuit);
}

TEST_F(AdminSessionTest, ScreenAboveTheMenuIsPutBackAfterAnItem) {
  install(0);
  // Marks a row above the menu from outside the session, so that the last check can tell a
  // restored row from one the item drew over or left blank.
  terminal_.then([&] { session_->screen().cells().put(3, 0, "the admin picture", Attr::kNormal); });
  terminal_.press(KeyCode::kEnd);
  terminal_.press(KeyCode::kEnter);  // CONVERSION SPEC
  terminal_.then([&] { session_->screen().cells().put(3, 0, "drawn by the item", Attr::kNormal); });
  terminal_.press(KeyCode::kEscape);
  terminal_.then([&] { EXPECT_EQ(row(3), "the admin picture"); });
  quit();
  EXPECT_EQ(run(true).end, SessionEnd::kQuit);
}

TEST_F(AdminSessionTest, ConversionSpecWorksInTheSpecDirectoryAndComesBack) {
  // The relative name also proves the way back: if the first visit left the session inside specs,
  // the second would look for specs/specs and fail.
  for (const std::string& tntdir : {dir_.file("specs"), std::string("specs")}) {
    SCOPED_TRACE(tntdir);
    install(0, "", tntdir);
    // A cancelled form.
    terminal_.press(KeyCode::kEnd);
    terminal_.press(KeyCode::kEnter);
    terminal_.then([&] { EXPECT_EQ(platform_.current_directory(), dir_.file("specs")); });
    terminal_.press(KeyCode::kEscape);
    // The menu comes back with CONVERSION SPEC still chosen, so the next Enter opens it again
    // without another End.
    terminal_.then([&] { EXPECT_EQ(platform_.current_directory(), dir_.path()); });
    // An accepted one, with the library picked from the spec directory.
    terminal_.press(KeyCode::kEnter);
    terminal_.press(KeyCode::kPick);
    terminal_.then([&] { EXPECT_EQ(row(1), " conv.lib"); });
    terminal_.press(KeyCode::kEnter);
    terminal_.then([&] { EXPECT_EQ(row(21), "CONVERSION SPEC LIBRARY NAME conv.lib"); });
    terminal_.press(KeyCode::kEnter);
    terminal_.then([&] {
      EXPECT_EQ(row(21), "CONVERSION SPEC  MODIFY  SAVE") << "the editor runs in the spec directory";
      EXPECT_EQ(platform_.current_directory(), dir_.file("specs"));
    });
    terminal_.press(KeyCode::kEscape);
    terminal_.then([&] { EXPECT_EQ(platform_.current_directory(), dir_.path()); });
    quit();
    EXPECT_EQ(run(true).end, SessionEnd::kQuit);
  }
}

// Without its spec directory, CONVERSION SPEC says so and offers nothing
// from the directory the program started in.
TEST_F(AdminSessionTest, AMissingSpecDirectoryIsReportedAndNothingElseIsOffered) {
  install(0, "", "nospecs");
  // Gives the starting directory a library that a pick list opened there by mistake could offer.
  write_bytes(dir_.file("stray.lib"), spec_library_bytes({{"STRAY", 0, pattern(4, 1)}}, 4));
  terminal_.press(KeyCode::kEnd);
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] {
    EXPECT_EQ(row(23), "The spec directory nospecs cannot be entered: no library to offer");
    EXPECT_EQ(platform_.current_directory(), dir_.path());
  });
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] { EXPECT_EQ(row(21).substr(0, 5), "ADMIN"); });
  quit();
  EXPECT_EQ(run(true).end, SessionEnd::kQuit);
}

TEST_F(AdminSessionTest, MissingLibraryIsReportedAndNothingEnds) {
  install(0);
  terminal_.press(KeyCode::kEnd);
  terminal_.press(KeyCode::kEnter);
  terminal_.type("nosuch.lib");
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] {
    EXPECT_EQ(row(23), "Unable to open library");
    EXPECT_EQ(terminal_.row(24).substr(59, 20), "ALT-E for error help") << "error 2 has a topic";
  });
  // The two messages come one after the other, and each needs an Enter of its own before the menu
  // is back.
  terminal_.press(KeyCode::kEnter);
  // Which library, and why, on the line after the message.
  terminal_.then([&] { EXPECT_EQ(row(23), "The library nosuch.lib cannot be opened: No such file or directory"); });
  terminal_.press(KeyCode::kEnter);
  quit();
  EXPECT_EQ(run(true).end, SessionEnd::kQuit);
}

TEST_F(AdminSessionTest, InputThatEndsEndsTheSession) {
  // Nothing is queued, so the session finds the end of its input at the first key it asks for.
  install(0);
  EXPECT_EQ(run().end, SessionEnd::kInterrupted);
}

TEST_F(AdminSessionTest, ResizePlacesTheMenusAgain) {
  install(0);
  terminal_.resize(30, 100);
  terminal_.then([&] {
    // The menu keeps its distance from the bottom: row 21 of 25 becomes row 26 of 30, and the help
    // line moves from row 24 to 29.
    EXPECT_EQ(row(26).substr(0, 5), "ADMIN");
    EXPECT_EQ(terminal_.row(29).substr(59, 20), "ALT-H for more help ");
  });
  quit();
  EXPECT_EQ(run().end, SessionEnd::kQuit);
}

TEST_F(AdminSessionTest, ATerminalTooSmallShowsANoticeUntilItIsLargeEnoughThenTheMenuWhole) {
  install(0);
  terminal_.press(KeyCode::kRight);  // USER NAMES chosen: state that must survive
  terminal_.then([&] { EXPECT_EQ(row(22), "Modifies user names"); });
  terminal_.resize(20, 70);
  terminal_.then([&] {
    EXPECT_EQ(row(0), "The terminal is 70x20");
    EXPECT_EQ(row(1), "Make it 80x24 or larger");
    for (int r = 2; r < 20; ++r) EXPECT_EQ(row(r), "") << "nothing of the menus is cut to fit: row " << r;
  });
  // If this Enter were kept for later, it would open USER NAMES, and the checks after the last
  // resize would not find the menu.
  terminal_.press(KeyCode::kEnter);  // ignored while too small
  // Wide enough but one row short of 24: either measure alone keeps the notice up.
  terminal_.resize(23, 100);         // still too low
  terminal_.then([&] { EXPECT_EQ(row(0), "The terminal is 100x23"); });
  terminal_.resize(25, 80);  // the size it started with
  terminal_.then([&] {
    EXPECT_EQ(row(0), "") << "the notice is gone";
    EXPECT_EQ(row(21).substr(0, 13), "ADMIN  STYLES") << "the menu whole, its choice kept";
    EXPECT_EQ(row(22), "Modifies user names");
  });
  quit();
  EXPECT_EQ(run().end, SessionEnd::kQuit);
}

}  // namespace
}  // namespace bk::test
