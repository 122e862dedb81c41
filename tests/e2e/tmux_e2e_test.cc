// The built program in a real terminal: tmux runs it at 80x25, keys are
// sent to it and the screen is read back.
#include "e2e/tmux_fixture.h"
#include "support/data_file_bytes.h"

namespace bk::test {
namespace {

// This test writes no user file, so the log-in dialog comes up first. Tests that write a user file
// with an empty password for super go straight to the ADMIN menu. From here on each key press is
// paired with a wait for the text it should bring, so that no key is sent to a screen that is not
// ready for it.
TEST_F(TmuxTest, LogInShowTheAdminMenuAndQuit) {
  start("-tooltech");
  ASSERT_TRUE(wait_for_text("Please enter the password for 'super':")) << screen();
  // Two stars show that both letters have arrived. Only then does the next check, that the letters
  // themselves are nowhere on the screen, mean anything.
  ASSERT_TRUE(step("p w", "**"));
  EXPECT_EQ(screen().find("pw"), std::string::npos) << "the password must not show";
  ASSERT_TRUE(step("Enter", "ADMIN  STYLES  USER NAMES  QUIT  LOG OUTS  CONVERSION SPEC")) << screen();
  // Rows count from 0, so a terminal of 25 lines has rows 0 to 24. The menu stands four rows from
  // the end of that count, 25 - 4 = 21, with its description on row 22 and the status line on row
  // 24.
  EXPECT_EQ(screen_row(21), "ADMIN  STYLES  USER NAMES  QUIT  LOG OUTS  CONVERSION SPEC");
  EXPECT_EQ(screen_row(22), "Provides autostyling additions and modifications");
  // 53 spaces and 25 characters of text make 78, so the status text ends two columns short of the
  // right edge of an 80-column screen.
  const std::string status = std::string(53, ' ') + "Ins   ALT-H for more help";
  // The status line is polled for, because the menu text awaited above does not prove that the
  // last row has been drawn yet.
  EXPECT_TRUE(wait_for([&] { return screen_row(24) == status; })) << screen();

  ASSERT_TRUE(step("F1", "STYLES  (page 1 of 1)")) << screen();
  keys("Escape");
  // The wait also keeps the Escape apart from the next key. A terminal sends Alt as Esc followed
  // by the key, so a key sent at once after Escape could be read together with it.
  ASSERT_TRUE(wait_for([&] { return screen().find("page 1 of 1") == std::string::npos; }));
  keys("Right M-h");  // Alt-H arrives as Esc and the letter
  ASSERT_TRUE(wait_for_text("USER NAMES  (page 1 of 1)")) << screen();
  keys("Escape");
  ASSERT_TRUE(wait_for([&] { return screen().find("page 1 of 1") == std::string::npos; }));

  keys("q Enter");
  EXPECT_EQ(exit_status(), "0\n");
  const std::string stty = terminal_settings();
  // The spaces around the mode matter: stty prints a mode that is off with a minus, and " -echo "
  // does not contain " echo ". Both echo and icanon must be on again for the shell to be usable.
  EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
  EXPECT_NE(stty.find(" icanon "), std::string::npos) << stty;
  EXPECT_EQ(screen().find("ADMIN"), std::string::npos) << "the terminal shows the console again";
}

TEST_F(TmuxTest, WrongPasswordEndsOnTheRestoredConsole) {
  start("");
  ASSERT_TRUE(wait_for_text("Please enter the password for 'super':"));
  ASSERT_TRUE(step("n o p e Enter", "Invalid password")) << screen();
  EXPECT_NE(joined_screen().find(": Invalid password"), std::string::npos);
  EXPECT_NE(joined_screen().find("  Press <RETURN> to continue."), std::string::npos);
  // The program waits for this Enter before it ends, so the exit status can only be had after it.
  keys("Enter");
  EXPECT_EQ(exit_status(), "1\n");
}

TEST_F(TmuxTest, ColourSetsAndNoColor) {
  // With an empty password for super there is no log-in dialog, and each case below reaches the
  // menu without typing anything.
  write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, {{"super", ""}}));
  struct Case {
    // Goes on the program's command line; empty means that no option is given.
    const char* option;
    // An environment assignment for the run; empty means that NO_COLOR is not set by the case at
    // all, which differs from NO_COLOR= with no value.
    const char* env;
    bool coloured;
  } cases[] = {{.option = "-c2", .env = "", .coloured = true},
               {.option = "-c1", .env = "", .coloured = false},
               {.option = "", .env = "NO_COLOR=1", .coloured = false},
               {.option = "", .env = "NO_COLOR=", .coloured = true},       // present but empty: no wish
               {.option = "-c2", .env = "NO_COLOR=1", .coloured = true}};  // the command line wins
  // Option and environment take effect at the start, so each case runs the program anew and ends
  // its session before the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.env) + " " + c.option);
    start(c.option, "-x 80 -y 25", c.env);
    ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
    // The menu line with its attributes: the current command on cyan, or
    // in reverse video without colours.
    const std::string line = tmux("capture-pane -e -p -t main -S 21 -E 21");
    // -e keeps the escape sequences in the captured text and -S 21 -E 21 limits it to the menu
    // row, so colours elsewhere do not count. 46 is the cyan background and 7 reverse video; the
    // two checks together demand exactly one of them on the line.
    EXPECT_EQ(line.find("\x1b[46m") != std::string::npos, c.coloured) << line;
    EXPECT_EQ(line.find("\x1b[7m") != std::string::npos, !c.coloured) << line;
    keys("q Enter");
    EXPECT_EQ(exit_status(), "0\n");
    end_session();
  }
}

// Both sides are under the minimum of 80x24. The error comes although no password has been typed,
// so the size is refused ahead of any log-in, and the program ends with status 1 after Enter.
TEST_F(TmuxTest, TooSmallATerminalCannotStartTheMenus) {
  start("", "-x 70 -y 20");
  ASSERT_TRUE(wait_for_text("Error initializing menu system")) << screen();
  EXPECT_NE(joined_screen().find("the terminal is 70x20, smaller than 80x24"), std::string::npos) << screen();
  keys("Enter");
  EXPECT_EQ(exit_status(), "1\n");
}

TEST_F(TmuxTest, TerminationSignalPutsTheTerminalBack) {
  write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, {{"super", ""}}));
  start("");
  ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
  // Leaving by q gives status 0, while an interrupt in the running menus gives 1. The terminal
  // must have echo back all the same.
  keys("C-c");
  EXPECT_EQ(exit_status(), "1\n");
  EXPECT_NE(terminal_settings().find(" echo "), std::string::npos);
}

// The menus and the command line share nothing here but the user file: the first run stores carol
// with her password, and a second run of the program has to find and verify both.
TEST_F(TmuxTest, UserAddedInTheMenusCanChangeHisPasswordOnTheCommandLine) {
  write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, {{"super", ""}, {"guest", ""}}));
  start("");
  ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
  ASSERT_TRUE(step("Right Enter", "USERNAMES  ADD  DELETE")) << screen();
  ASSERT_TRUE(step("Enter", "ADD  NAME")) << screen();
  // -l makes tmux send the text letter by letter and never look it up as a key name. It holds for
  // the whole call, so Tab needs a call of its own.
  keys("-l carol");
  keys("Tab");
  ASSERT_TRUE(step("-l pw9", "PASSWORD ***")) << screen();
  EXPECT_EQ(screen().find("pw9"), std::string::npos);
  keys("Enter");
  // The form has to be gone before the keys for leaving are sent, or they would be typed into its
  // fields.
  ASSERT_TRUE(wait_for([&] { return screen().find("ADD  NAME") == std::string::npos; })) << screen();
  ASSERT_EQ(leave_user_names_and_quit(), "0\n");

  // The input is the password given in the menus, then the new one twice.
  const ProcessResult changed = run({"-chpwd", "carol"}, "pw9\nnew\nnew\n");
  EXPECT_EQ(changed.status, 0) << changed.err;
  EXPECT_NE(changed.err.find("Password changed"), std::string::npos) << changed.err;
}

TEST_F(TmuxTest, LogOutsClearsTheRecordAndRemovesTheLogInFile) {
  const std::string login_file = dir_.file("bob.tmp");
  write_bytes(login_file, {1, 2, 3});
  // Read as seconds since 1970 in UTC, 794567102 is 7 March 1995, 9:05:02, which is the time the
  // pick list has to show for bob.
  auto bytes = user_file_bytes(dir_.file("specs"), 1, {{"super", ""}, {"bob", "", 12345, 1, 794567102, login_file}});
  // Set to 1 by hand, so that the 0 found at the end shows that the log-out cleared it.
  bytes[173] = 1;
  write_bytes(user_file(), bytes);
  start("");
  ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
  ASSERT_TRUE(step("l Enter", "LOGOUT USER")) << screen();
  ASSERT_TRUE(step("F2", "bob - 3/07/95 9:05:02")) << screen();
  // The first Enter takes the picked user into the field, the second carries out the log-out.
  keys("Enter");
  keys("Enter");
  ASSERT_TRUE(wait_for([&] { return screen().find("LOGOUT USER") == std::string::npos; })) << screen();
  keys("q Enter");
  ASSERT_EQ(exit_status(), "0\n");
  const auto after = read_bytes(user_file());
  // Records count from 0: super is record 0 and bob record 1. His first four bytes, read as a
  // little-endian number, must be zero, and the 128-byte text at offset 80 of the record must be
  // empty.
  EXPECT_EQ(le32(after, record_at(1)), 0u);
  EXPECT_EQ(text_at(after, record_at(1) + 80, 128), "");
  EXPECT_EQ(after[173], 0);
  // Clearing the record is not enough; the file that it named must be gone from the disk too.
  EXPECT_FALSE(std::filesystem::exists(login_file));
}

TEST_F(TmuxTest, StylesEditedOrderedAndSavedAreListedAnew) {
  write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, {{"super", ""}}));
  // Alpha starts out first, with lengths 1 to 2. The test edits the lengths and moves Alpha behind
  // Beta; category, flags and block are not touched and must come through the save unchanged.
  write_bytes(dir_.file("specs/styles.twx"), styles_file_bytes({{.name = "Alpha",
                                                                 .type = 0,
                                                                 .category = 2,
                                                                 .flags = 1,
                                                                 .min_length = 1,
                                                                 .max_length = 2,
                                                                 .block = pattern(9, 1)},
                                                                {.name = "Beta", .type = 3, .block = pattern(4, 2)}},
                                                               9));
  start("");
  ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
  ASSERT_TRUE(step("Enter", "STYLES  MODIFY  ORDER  SAVE")) << screen();
  ASSERT_TRUE(step("Enter", "MODIFY WHICH STYLE")) << screen();
  keys("-l Alpha");
  ASSERT_TRUE(step("Enter", "MINLEN 1")) << screen();
  // Two Tabs lead to MINLEN, where BSpace deletes the old 1 before 5 is typed. The next field,
  // MAXLEN, is treated alike: without the BSpace, typing 20 behind the old 2 would give 220.
  keys("Tab Tab BSpace");
  keys("-l 5");
  keys("Tab BSpace");
  ASSERT_TRUE(step("-l 20", "MAXLEN 20")) << screen();
  ASSERT_TRUE(step("Enter", "STYLES  MODIFY  ORDER  SAVE")) << screen();
  ASSERT_TRUE(step("Right Enter", "ORDER")) << screen();
  // The first field is left as it stands. The a chooses the place after the selected location, and
  // Beta is that location, so Alpha ends up second.
  keys("Tab a Tab");
  keys("-l Beta");
  keys("Enter");
  // Both halves are needed: the text of the order form has gone and the menu is back, so the next
  // keys reach the menu.
  ASSERT_TRUE(wait_for([&] {
    return screen().find("Before the selected location") == std::string::npos &&
           screen().find("STYLES  MODIFY  ORDER  SAVE") != std::string::npos;
  })) << screen();
  // End jumps to the last item of the menu, SAVE.
  keys("End Enter");
  ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(dir_.file("specs/styles.bak")); })) << screen();
  // Escape leads straight back to the ADMIN menu, since nothing is unsaved; with unsaved edits the
  // program would ask first.
  ASSERT_TRUE(step("Escape", "ADMIN  STYLES")) << screen();
  keys("q Enter");
  ASSERT_EQ(exit_status(), "0\n");

  // A fresh run reads the saved file, so the listing shows what is on disk and not what the menus
  // held in memory. Beta now comes first.
  const ProcessResult listed = run({"-stlist"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out,
            "USERDEFINED      3       Beta\n"
            "DATE             0   **  Alpha\n");
  // The whole file is compared byte for byte, so a change to a part that nobody edited would show
  // as well.
  EXPECT_EQ(read_bytes(dir_.file("specs/styles.twx")),
            styles_file_bytes({{.name = "Beta", .type = 3, .block = pattern(4, 2)},
                               {.name = "Alpha",
                                .type = 0,
                                .category = 2,
                                .flags = 1,
                                .min_length = 5,
                                .max_length = 20,
                                .block = pattern(9, 1)}},
                              9));
}

TEST_F(TmuxTest, ConversionSpecRenamesAndHidesASpecification) {
  write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 0, {{"super", ""}}));
  // The library starts with its blocks in the scattered layout. The comparison after the save
  // names no layout, so the saved file has to match the helper's default arrangement whatever the
  // order was before.
  write_bytes(
      dir_.file("specs/conv.lib"),
      spec_library_bytes({{"ONE", 0x0004, pattern(300, 1)}, {"TWO", 0, pattern(20, 2)}}, 300, BlockLayout::kScattered));
  start("-tooltech");
  ASSERT_TRUE(wait_for_text("CONVERSION SPEC"));
  ASSERT_TRUE(step("End Enter", "CONVERSION SPEC LIBRARY NAME")) << screen();
  ASSERT_TRUE(step("F2", " conv.lib")) << screen();
  // The first Enter picks the file from the list, the second opens it.
  ASSERT_TRUE(step("Enter Enter", "CONVERSION SPEC  MODIFY  SAVE")) << screen();
  ASSERT_TRUE(step("Enter", "MODIFY WHICH SPEC")) << screen();
  keys("-l TWO");
  ASSERT_TRUE(step("Enter", "HIDDEN NO")) << screen();
  // Three BSpaces, one for each letter of TWO; the field holds the old name and typing alone would
  // add to it.
  keys("BSpace BSpace BSpace");
  keys("-l SECOND");
  // Tab goes to HIDDEN and Space switches it from NO, which turns the flags of this specification
  // from 0 into 0x0001.
  ASSERT_TRUE(step("Tab Space Enter", "CONVERSION SPEC  MODIFY  SAVE")) << screen();
  keys("End Enter");
  // The save is awaited on disk by the full contents. ONE must keep its flags 0x0004 and its
  // block, and only the second entry may differ.
  ASSERT_TRUE(wait_for([&] {
    return read_bytes(dir_.file("specs/conv.lib")) ==
           spec_library_bytes({{"ONE", 0x0004, pattern(300, 1)}, {"SECOND", 0x0001, pattern(20, 2)}}, 300);
  })) << screen();
  ASSERT_TRUE(step("Escape", "ADMIN  STYLES")) << screen();
  keys("q Enter");
  ASSERT_EQ(exit_status(), "0\n");
}

TEST_F(TmuxTest, InterruptOrTerminationInTheLogInDialogEndsWithoutAQuestion) {
  for (const bool terminate : {false, true}) {
    SCOPED_TRACE(terminate ? "SIGTERM" : "Ctrl-C");
    start("");
    ASSERT_TRUE(wait_for_text("Please enter the password for 'super':"));
    // One letter is typed but not entered, so the interrupt arrives in the middle of a password.
    keys("p");
    if (terminate) {
      // The program is the shell's child in the pane; signalled by pid, not by name.
      const std::string shell = tmux("display -p -t main '#{pane_pid}'");
      // pkill returns 0 only if it signalled a process, so the check also proves that the program
      // was still running. The text is cut at the newline, which would otherwise end the shell
      // command early.
      ASSERT_EQ(std::system(("pkill -TERM -P " + shell.substr(0, shell.find('\n'))).c_str()), 0);
    } else {
      keys("C-c");
    }
    EXPECT_EQ(exit_status(), "1\n");
    EXPECT_NE(terminal_settings().find(" echo "), std::string::npos);
    // A wrong password ends with a message and a wait for RETURN. An interrupted dialog must end
    // with neither, as there may be nobody left to answer.
    EXPECT_EQ(joined_screen().find("Press <RETURN>"), std::string::npos) << screen();
    EXPECT_EQ(joined_screen().find("Invalid password"), std::string::npos) << screen();
    end_session();
  }
}

// The terminal hung up under the running menus (the window closed, the
// connection gone): the program ends, and nothing of it stays behind
// spinning, whatever the build hooks onto the exit.
TEST_F(TmuxTest, AHangUpEndsTheProgramAndLeavesNothingRunning) {
  write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, {{"super", ""}}));
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    start("-tooltech");
    ASSERT_TRUE(wait_for_text("ADMIN  STYLES")) << screen();
    // The pid has to be taken while tmux still runs; after the kill there is no pane left to ask
    // for its shell.
    const std::string pid = command_output("pgrep -P " + pane_shell());
    ASSERT_FALSE(pid.empty());
    const std::string proc = "/proc/" + pid.substr(0, pid.find('\n'));
    // Ending the server closes the pane's terminal, which is the hang-up for the program in it.
    tmux("kill-server");
    // The process has its directory under /proc for as long as it exists, so the wait ends when
    // the program is really gone.
    EXPECT_TRUE(wait_for([&] { return !std::filesystem::exists(proc); })) << proc << " still runs";
    end_session();
  }
}

TEST_F(TmuxTest, FromTheFrontEndTheTerminalModesComeBackAndThePictureStays) {
  write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, {{"super", ""}}));
  // Both ways out are tried, the regular one and the interrupt, since each has to put the modes
  // back.
  for (const char* end : {"q Enter", "C-c"}) {
    SCOPED_TRACE(end);
    start("-frombk");
    ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
    keys(end);
    // Either status will do here. If the first comparison fails, exit_status is asked a second
    // time, so it must be able to give its answer repeatedly.
    ASSERT_TRUE(exit_status() == "0\n" || exit_status() == "1\n");
    const std::string stty = terminal_settings();
    // onlcr starts each new line of output at the left edge and icrnl lets the Enter key end a
    // line of input; without them the shell would be hard to use even with echo on.
    for (const char* mode : {" echo ", " icanon ", " onlcr ", " icrnl "}) {
      EXPECT_NE(stty.find(mode), std::string::npos) << mode << " in " << stty;
    }
    // Started without -frombk the menu is gone from the screen after the end; with it the last
    // picture has to remain.
    EXPECT_NE(screen().find("ADMIN"), std::string::npos) << "the picture stays";
    end_session();
  }
}

TEST_F(TmuxTest, ATerminalThatCannotPlaceTheCursorIsRefused) {
  // The size is large enough, so the refusal can only come from the terminal type.
  start("", "-x 80 -y 25", "TERM=dumb");
  ASSERT_TRUE(wait_for_text("Error initializing menu system")) << screen();
  EXPECT_NE(joined_screen().find("the terminal type dumb cannot place the cursor or clear the screen"),
            std::string::npos)
      << screen();
  keys("Enter");
  EXPECT_EQ(exit_status(), "1\n");
}

TEST_F(TmuxTest, ResizeWhileAnItemRunsRestoresNothingStaleAndKeepsHelp) {
  write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, {{"super", ""}}));
  start("-tooltech");
  ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
  ASSERT_TRUE(step("End Enter", "CONVERSION SPEC LIBRARY NAME")) << screen();
  // The resize comes while the item is open over the ADMIN menu, so the menu beneath it was last
  // drawn for the old size.
  tmux("resize-window -t main -x 100 -y 30");
  // With 30 lines the menu row moves to 30 - 4 = 26. Finding the text at position 0 also demands
  // that it starts at the left edge.
  ASSERT_TRUE(wait_for([&] { return screen_row(26).find("CONVERSION SPEC LIBRARY NAME") == 0; })) << screen();
  keys("Escape");
  ASSERT_TRUE(wait_for([&] { return screen_row(26).find("ADMIN  STYLES") == 0; })) << screen();
  const std::string shown = screen();
  // The first and the last place of the word are the same only if it occurs once. A menu restored
  // at its old row 21 would make a second one. The wait above has made sure that there is one at
  // all.
  EXPECT_EQ(shown.find("ADMIN"), shown.rfind("ADMIN")) << "the ADMIN menu shows once:\n" << shown;
  // Help stays through a resize, drawn for the new size.
  ASSERT_TRUE(step("Home F1", "STYLES  (page 1 of 1)")) << screen();
  tmux("resize-window -t main -x 90 -y 28");
  ASSERT_TRUE(wait_for([&] { return screen_row(16).find("STYLES  (page 1 of 1)") != std::string::npos; })) << screen();
  keys("Escape");
  ASSERT_TRUE(wait_for([&] { return screen().find("page 1 of 1") == std::string::npos; }));
  keys("q Enter");
  EXPECT_EQ(exit_status(), "0\n");
}

// Esc out of habit at the quit question keeps the edits (only Y drops
// them), and the three-line edit form leaves nothing above the menu.
TEST_F(TmuxTest, EscAtTheQuitQuestionKeepsTheEdits) {
  write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, {{"super", ""}}));
  const auto styles = styles_file_bytes({{.name = "Alpha", .block = pattern(3, 1)}}, 3);
  write_bytes(dir_.file("specs/styles.twx"), styles);
  start("");
  ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
  ASSERT_TRUE(step("Enter", "STYLES  MODIFY  ORDER  SAVE")) << screen();
  ASSERT_TRUE(step("Enter", "MODIFY WHICH STYLE")) << screen();
  keys("-l Alpha");
  ASSERT_TRUE(step("Enter", "AUTOSTYLE NO")) << screen();
  // Space switches AUTOSTYLE and Enter closes the form, which leaves one unsaved edit for the quit
  // question to protect.
  keys("Space Enter");
  ASSERT_TRUE(wait_for([&] { return screen_row(21).find("STYLES  MODIFY  ORDER  SAVE") == 0; })) << screen();
  EXPECT_EQ(screen_row(20), "") << "nothing of the edit form stays above the menu";
  ASSERT_TRUE(step("Escape", "Really want to quit without saving changes? (Y/N)")) << screen();
  keys("Escape");
  // The question must be gone before the second Escape is sent, so that the two are not taken as
  // one sequence.
  ASSERT_TRUE(wait_for([&] { return joined_screen().find("Really want to quit") == std::string::npos; }));
  EXPECT_EQ(screen_row(21).find("STYLES  MODIFY  ORDER  SAVE"), 0u) << "Esc goes back to the menu";
  ASSERT_TRUE(step("Escape", "Really want to quit without saving changes? (Y/N)")) << screen();
  keys("x");  // ignored: the question stays
  EXPECT_TRUE(wait_for_text("Really want to quit"));
  ASSERT_TRUE(step("y", "ADMIN  STYLES")) << screen();
  keys("q Enter");
  EXPECT_EQ(exit_status(), "0\n");
  // Nothing was saved at any point, so the file must still hold the bytes written at the start.
  EXPECT_EQ(read_bytes(dir_.file("specs/styles.twx")), styles) << "only Y dropped the edits";
}

// After the pick, the LOGOUT field shows whom Enter will log out.
TEST_F(TmuxTest, TheLogOutFieldShowsTheNameOfTheUserPicked) {
  // The log-in file's name is 3 + 70 = 73 characters long. The field must still begin with the
  // name of the picked user, whatever room the rest would need.
  auto bytes = user_file_bytes(dir_.file("specs"), 1,
                               {{"super", ""}, {"bob", "", 12345, 1, 794567102, "F:\\" + std::string(70, 'W')}});
  write_bytes(user_file(), bytes);
  start("");
  ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
  ASSERT_TRUE(step("l Enter", "LOGOUT USER")) << screen();
  ASSERT_TRUE(step("F2", "bob - 3/07/95")) << screen();
  keys("Enter");
  // Only one Enter has been sent, so bob is picked but not yet logged out; the Escape that follows
  // leaves him so.
  ASSERT_TRUE(wait_for([&] { return screen_row(21).find("LOGOUT USER bob - 3/07/95") == 0; })) << screen();
  keys("Escape");
  ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
  keys("q Enter");
  EXPECT_EQ(exit_status(), "0\n");
}

// A key's escape sequence that the terminal type does not know does not
// leave the form, nor types its bytes; Ctrl-U empties a field, Ctrl-K cuts
// it at the cursor.
TEST_F(TmuxTest, UnknownSequencesAreIgnoredAndCtrlUAndCtrlKEdit) {
  write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, {{"super", ""}, {"guest", ""}}));
  start("");
  ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
  ASSERT_TRUE(step("Right Enter", "USERNAMES  ADD  DELETE")) << screen();
  ASSERT_TRUE(step("Enter", "ADD  NAME")) << screen();
  keys("-l abcdef");
  ASSERT_TRUE(wait_for_text("NAME abcdef"));
  tmux("send-keys -t main -H 1b 5b 39 39 7e");  // ESC [ 9 9 ~: no key of any terminal type
  // The g has to land right behind abcdef: the form is still open, and the unknown sequence put
  // nothing into the field.
  keys("-l g");
  ASSERT_TRUE(wait_for_text("NAME abcdefg")) << screen();
  EXPECT_EQ(joined_screen().find("[99~"), std::string::npos) << screen();
  // The cursor stands behind the 7 letters of abcdefg. Three steps left bring it to position 4,
  // and Ctrl-K cuts efg, leaving abcd.
  keys("Left Left Left C-k");
  ASSERT_TRUE(wait_for([&] { return screen_row(21) == "ADD  NAME abcd"; })) << screen();
  keys("C-u");
  ASSERT_TRUE(wait_for([&] { return screen_row(21) == "ADD  NAME"; })) << screen();
  keys("Escape");
  ASSERT_TRUE(wait_for([&] { return screen_row(21).find("USERNAMES  ADD  DELETE") == 0; })) << screen();
  keys("Escape");
  ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
  keys("q Enter");
  EXPECT_EQ(exit_status(), "0\n");
}

// A resize keeps an open pick window open, drawn for the new size, and
// centres the log-in box again.
TEST_F(TmuxTest, ResizeKeepsThePickWindowAndCentresTheLogIn) {
  write_bytes(dir_.file("specs/a.lib"), spec_library_bytes({{"ONE", 0, pattern(3, 1)}}, 3));
  start("-tooltech");
  ASSERT_TRUE(wait_for_text("Please enter the password for 'super':")) << screen();
  tmux("resize-window -t main -x 100 -y 30");
  ASSERT_TRUE(wait_for([&] {
    // The box is 69 wide (the prompt, 25 characters and the frame), its
    // prompt on its second row: row 30 / 2 - 1, column (100 - 69) / 2 + 2.
    return screen_row(14).find("Please enter the password for 'super':") == 17;
  })) << screen();
  keys("-l pw");
  keys("Enter");
  ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
  ASSERT_TRUE(step("End Enter", "CONVERSION SPEC LIBRARY NAME")) << screen();
  ASSERT_TRUE(step("F2", "a.lib")) << screen();
  tmux("resize-window -t main -x 90 -y 28");
  // The window now has 28 lines, so the form is on row 28 - 4 = 24, and the checks below look for
  // it there.
  ASSERT_TRUE(wait_for([&] { return screen_row(24).find("CONVERSION SPEC LIBRARY NAME") == 0; })) << screen();
  EXPECT_NE(screen().find(" a.lib"), std::string::npos) << "the pick window is still open:\n" << screen();
  // Enter still works on the window after the resize and puts the name into the field.
  keys("Enter");
  ASSERT_TRUE(wait_for([&] { return screen_row(24).find("CONVERSION SPEC LIBRARY NAME a.lib") == 0; })) << screen();
  keys("Escape");
  ASSERT_TRUE(wait_for([&] { return screen_row(24).find("ADMIN  STYLES") == 0; })) << screen();
  keys("q Enter");
  EXPECT_EQ(exit_status(), "0\n");
}

// A password typed at the console never leaves the terminal without echo:
// Ctrl-C and a termination signal put the modes back before the end.
TEST_F(TmuxTest, ThePasswordPromptPutsTheTerminalBack) {
  for (const bool terminate : {false, true}) {
    SCOPED_TRACE(terminate ? "SIGTERM" : "Ctrl-C");
    // The pane's shell lives on after Ctrl-C to record what the program left.
    start("-chpwd super", "-x 80 -y 25", "", "trap '' INT; ");
    ASSERT_TRUE(wait_for_text("Please enter the password for 'super':")) << screen();
    // Nothing may be typed before echo is off, or the terminal itself would show the letters and
    // the last check would fail.
    ASSERT_TRUE(wait_for([&] { return pane_settings().find(" -echo ") != std::string::npos; }));
    keys("-l pw");
    if (terminate) {
      // The program is the shell's child in the pane; signalled by pid, not by name.
      ASSERT_EQ(std::system(("pkill -TERM -P " + pane_shell()).c_str()), 0);
    } else {
      keys("C-c");
    }
    // The shell reports an end by a signal as 128 and its number: 128 + 15 = 143 for SIGTERM, 128
    // + 2 = 130 for SIGINT.
    EXPECT_EQ(exit_status(), terminate ? "143\n" : "130\n");
    EXPECT_NE(terminal_settings().find(" echo "), std::string::npos) << terminal_settings();
    EXPECT_EQ(screen().find("pw"), std::string::npos) << "the password never shows";
    end_session();
  }
}

// Stopped at the password prompt (Ctrl-Z), the program puts the terminal's
// modes back before it stops: the shell (with job control, so the stop is
// a stop) finds echo on.
TEST_F(TmuxTest, APasswordPromptStoppedByCtrlZLeavesEchoOn) {
  start("-chpwd super", "-x 80 -y 25", "", "set -m; ");
  ASSERT_TRUE(wait_for_text("Please enter the password for 'super':")) << screen();
  // As at the prompt above, the typing waits until echo is off, so that only the program's
  // handling of the stop is put to the test.
  ASSERT_TRUE(wait_for([&] { return pane_settings().find(" -echo ") != std::string::npos; }));
  keys("-l qz7");
  keys("C-z");
  // 128 + 20, the number of SIGTSTP on Linux: the shell has seen a stopped job and not one that
  // ended. That is why the settings read next are those the program left when it stopped.
  EXPECT_EQ(exit_status(), "148\n") << "stopped by SIGTSTP";
  EXPECT_NE(terminal_settings().find(" echo "), std::string::npos) << terminal_settings();
  EXPECT_EQ(screen().find("qz7"), std::string::npos) << "what was typed never shows";
}

}  // namespace
}  // namespace bk::test
