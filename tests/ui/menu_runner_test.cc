/*
 * Runs real menus against a scripted terminal and checks what they draw, which calls their handler
 * gets and what ends up in the bound buffers. Each test queues its keys and screen checks first;
 * run_menu then plays them, so the code below a script is what sets up the menu the script acts
 * on. The handler is called with kStart before the menu is drawn, which is where fields are bound
 * to the test's strings, and with kDone on Enter or Escape, where its answer decides whether the
 * menu stays. Steps left over at the end fail the test in the fixture's TearDown.
 */
#include <unistd.h>

#include "support/temp_dir.h"
#include "ui/field_binding.h"
#include "ui/menu_fixture.h"

namespace bk::test {
namespace {

// Enter calls the handler with leave false and Escape with leave true, both with the id of the
// selected command. The ids run 13 STYLES, 14 USER NAMES, 15 QUIT, so Right, Enter, Escape, "q",
// Enter gives 14, 14 with leave, then 15.
TEST_F(MenuTest, CommandMenuCallsBackWithTheChosenId) {
  terminal_.press(KeyCode::kRight);
  terminal_.then([&] {
    EXPECT_EQ(row(21), "ADMIN  STYLES  USER NAMES  QUIT  LOG OUTS  CONVERSION SPEC");
    EXPECT_EQ(row(22), "Modifies user names");
    EXPECT_EQ(attr_at(21, 15), Attr::kSelected);  // USER NAMES
    EXPECT_EQ(attr_at(21, 7), Attr::kNormal);     // STYLES
    EXPECT_EQ(attr_at(21, 0), Attr::kHighlight);  // the title
  });
  terminal_.press(KeyCode::kEnter);
  terminal_.press(KeyCode::kEscape);  // refused: the menu stays
  // A letter moves the selection to the command that begins with it; it takes Enter to choose it.
  terminal_.type("q");
  terminal_.press(KeyCode::kEnter);
  // Answering kStay to the Escape keeps the menu open. Ending on a kDone without leave is what
  // makes the outcome kAccepted rather than kLeft.
  const MenuOutcome result = run_menu(screen_, menus_.admin, recorder([](MenuDef& m, MenuEvent event, bool leave) {
                                        if (event == kDone && !leave && m.current_id == command::kQuit) return kEnd;
                                        return event == kStart ? kRun : kStay;
                                      }));
  EXPECT_EQ(result, MenuOutcome::kAccepted);
  EXPECT_EQ(calls_,
            (std::vector<HandlerCall>{{kStart, false, 13}, {kDone, false, 14}, {kDone, true, 14}, {kDone, false, 15}}));
}

// A handler that refuses kStart stops the menu before it draws or reads anything. The queued Enter
// is there to prove that: it must still be in the script afterwards.
TEST_F(MenuTest, RefusedStartRunsNothing) {
  terminal_.press(KeyCode::kEnter);
  EXPECT_EQ(run_menu(screen_, menus_.usernames, recorder([](MenuDef&, MenuEvent, bool) { return kRefuse; })),
            MenuOutcome::kRefused);
  EXPECT_EQ(calls_.size(), 1u);
  EXPECT_EQ(terminal_.draws(), 0);
  EXPECT_FALSE(terminal_.script_done()) << "no key may be read";
  // Removes the Enter that was left on purpose, which TearDown would otherwise count as an unused
  // step.
  terminal_.clear_script();
}

TEST_F(MenuTest, OnlyTheFirstCountCommandsAreOffered) {
  // Hides the commands after QUIT from drawing, wrapping and letter search alike.
  menus_.admin.count = 3;
  terminal_.press(KeyCode::kLeft);  // wraps from STYLES to QUIT
  terminal_.then([&] { EXPECT_EQ(row(21), "ADMIN  STYLES  USER NAMES  QUIT"); });
  terminal_.press(KeyCode::kEnter);
  terminal_.type("l");  // LOG OUTS is hidden: nothing moves
  terminal_.press(KeyCode::kEnter);
  // The recorder stores a call before it asks for the answer, so the size already includes the
  // current one: 2 at the first Enter (stay), 3 at the second (end).
  run_menu(screen_, menus_.admin, recorder([&](MenuDef&, MenuEvent event, bool) {
             return event == kDone && calls_.size() == 3 ? kEnd : (event == kStart ? kRun : kStay);
           }));
  ASSERT_EQ(calls_.size(), 3u);
  EXPECT_EQ(calls_[1].current_id, 15);
  EXPECT_EQ(calls_[2].current_id, 15);
}

TEST_F(MenuTest, TextFieldsEditTheirBuffersWithinTheirSize) {
  std::string name = "old", password;
  // The cursor starts behind the existing text, so three backspaces empty "old".
  terminal_.press(KeyCode::kBackspace, 3);
  terminal_.type("bob");
  terminal_.press(KeyCode::kHome);
  // Deletes the "b" under the cursor, leaving "ob" for the "R" to go in front of.
  terminal_.press(KeyCode::kDelete);
  terminal_.type("R");  // insert mode: Rob
  terminal_.press(KeyCode::kInsert);
  terminal_.type("T");  // overwrite: RTb
  terminal_.press(KeyCode::kInsert);
  terminal_.press(KeyCode::kTab);
  // Six more than the 24 that the field is bound with; the surplus is dropped and the field stays
  // active.
  terminal_.type(std::string(30, 'p'));
  terminal_.then([&] {
    EXPECT_EQ(row(21), "ADD  NAME RTb");
    EXPECT_EQ(row(22), " PASSWORD " + std::string(24, 'p'));
    EXPECT_EQ(row(23), "Enter new user's password");
    EXPECT_EQ(attr_at(22, 10), Attr::kActiveField);
    EXPECT_EQ(attr_at(21, 10), Attr::kField);
  });
  terminal_.press(KeyCode::kEnter);
  const MenuOutcome result = run_menu(screen_, menus_.add, recorder([&](MenuDef& m, MenuEvent event, bool) {
                                        // The strings are bound at kStart, before the first
                                        // drawing, and must live until run_menu returns, because
                                        // typing edits them in place.
                                        if (event == kStart) {
                                          bind_text_field(m, field::kAddName, menus_.value(1), name, 24);
                                          bind_text_field(m, field::kAddPassword, menus_.value(2), password, 24);
                                        }
                                        return event == kStart ? kRun : kEnd;
                                      }));
  EXPECT_EQ(result, MenuOutcome::kAccepted);
  EXPECT_EQ(name, "RTb");
  EXPECT_EQ(password, std::string(24, 'p'));
  // For a form, the reported id is that of the field that was active when Enter was pressed.
  EXPECT_EQ(calls_.back(), (HandlerCall{kDone, false, field::kAddPassword}));
  // The records no longer point at the handler's buffers.
  EXPECT_EQ(menus_.add.field(field::kAddName).value, nullptr);
  // The shared value slots are cleared too, so a later menu that uses slot 1 does not find this
  // test's string.
  EXPECT_EQ(menus_.value(1).buffer, nullptr);
}

// The same form is first accepted and kept open, then cancelled. The outcome follows the call that
// ended it: leave was true, so it is kLeft.
TEST_F(MenuTest, CancelledFormAndAFormThatStaysOpen) {
  terminal_.press(KeyCode::kEnter);   // refused by the handler: stays
  terminal_.press(KeyCode::kEscape);  // cancelled
  std::string text;
  const MenuOutcome result =
      run_menu(screen_, menus_.which_style, recorder([&](MenuDef& m, MenuEvent event, bool leave) {
                 if (event == kStart) {
                   bind_text_field(m, field::kWhichStyle, menus_.value(1), text, 24);
                   return kRun;
                 }
                 return leave ? kEnd : kStay;
               }));
  EXPECT_EQ(result, MenuOutcome::kLeft);
  EXPECT_EQ(calls_, (std::vector<HandlerCall>{{kStart, false, 38}, {kDone, false, 38}, {kDone, true, 38}}));
}

TEST_F(MenuTest, ChoiceAndNumberFields) {
  std::string minimum, maximum;
  std::string category = "DATE";
  terminal_.type(" ");  // AUTOSTYLE: NO -> YES
  terminal_.press(KeyCode::kTab);
  terminal_.press(KeyCode::kTab);
  // The "x" is ignored without using up room, so "12-" still fits in the 3 characters.
  terminal_.type("1x2-");                 // MINLEN takes digits and a sign, 3 at the most
  terminal_.press(KeyCode::kBackTab, 3);  // round to MAXLEN: the hidden fields are not offered
  terminal_.then([&] { EXPECT_EQ(row(20), "MODIFY AUTOSTYLE YES" + std::string(10, ' ') + "CATEGORY DATE"); });
  terminal_.press(KeyCode::kRight);
  terminal_.press(KeyCode::kEnter);
  MenuDef& form = menus_.style_edit;
  // Offers AUTOSTYLE, CATEGORY, MINLEN and MAXLEN. With more fields, the third BackTab would wrap
  // to a later one than MAXLEN.
  form.count = 4;
  run_menu(screen_, form, recorder([&](MenuDef& m, MenuEvent event, bool) {
             if (event == kStart) {
               bind_text_field(m, field::kCategory, menus_.value(2), category, 24);
               bind_text_field(m, field::kMinLength, menus_.value(3), minimum, 3);
               bind_text_field(m, field::kMaxLength, menus_.value(4), maximum, 3);
             }
             return event == kStart ? kRun : kEnd;
           }));
  // A choice field needs no bound string: its answer is kept in the menu's own field record.
  EXPECT_EQ(form.field(field::kAutostyle).current_choice, choice::kYes);
  EXPECT_EQ(minimum, "12-");
  // BackTab three times from MINLEN: CATEGORY, AUTOSTYLE, MAXLEN; Right there does nothing.
  EXPECT_EQ(calls_.back().current_id, 42);
}

TEST_F(MenuTest, FilledTextsLongerThanWhatCanBeTypedStayWhole) {
  // Number fields take 3 characters typed, yet a stored length of -128 or a
  // type of 4095 must show and come back whole.
  std::string minimum = "-128", maximum = "7", type = "4095";
  // CATEGORY is left unbound here but is still a stop, so it takes two Tabs to get from AUTOSTYLE
  // to MINLEN.
  terminal_.press(KeyCode::kTab, 2);  // MINLEN
  terminal_.type("9");                // full: nothing more goes in
  terminal_.then([&] {
    EXPECT_NE(row(21).find("MINLEN -128"), std::string::npos) << row(21);
    EXPECT_NE(row(22).find("TYPE 4095"), std::string::npos) << row(22);
  });
  terminal_.press(KeyCode::kEnter);
  run_menu(screen_, menus_.style_edit, recorder([&](MenuDef& m, MenuEvent event, bool) {
             if (event == kStart) {
               // The 3 limits typing, not the text already in the string: "-128" has 4 characters,
               // is shown whole, and refuses the "9".
               bind_text_field(m, field::kMinLength, menus_.value(3), minimum, 3);
               bind_text_field(m, field::kMaxLength, menus_.value(4), maximum, 3);
               bind_text_field(m, field::kStyleType, menus_.value(5), type, 3);
             }
             return event == kStart ? kRun : kEnd;
           }));
  EXPECT_EQ(minimum, "-128");
  EXPECT_EQ(type, "4095");
}

// The first two entries have the same text, so the chosen string cannot tell them apart; the
// position in picked can. Three rounds of pick and Enter are expected to report 1, then 2, then
// nothing.
TEST_F(MenuTest, PickReportsThePositionOfTheEntryAndItsWholeText) {
  const std::string long_line = "carol - 12/31/01 23:59:59 - " + std::string(60, 'f');
  const std::vector<std::string> names = {"same", "same", long_line};
  std::string chosen;
  std::vector<std::optional<std::size_t>> picks;
  terminal_.press(KeyCode::kPick);
  terminal_.press(KeyCode::kDown);
  terminal_.press(KeyCode::kEnter);  // the second "same"
  terminal_.press(KeyCode::kEnter);
  terminal_.press(KeyCode::kPick);
  // Entry n is drawn on row n + 1, so row 2 is entry 1, the second "same".
  terminal_.then([&] { EXPECT_EQ(attr_at(2, 1), Attr::kSelected) << "the pick starts on the entry picked last"; });
  terminal_.press(KeyCode::kEnd);
  terminal_.press(KeyCode::kEnter);  // the long line, far longer than the field
  terminal_.press(KeyCode::kEnter);
  terminal_.press(KeyCode::kPick);
  terminal_.press(KeyCode::kHome);
  terminal_.press(KeyCode::kEnter);
  // Goes into "same", which has room under the limit of 24; the text then no longer matches the
  // pick, and the position is dropped.
  terminal_.type("x");  // edited by hand: no entry is picked any more
  terminal_.press(KeyCode::kEnter);
  terminal_.press(KeyCode::kEscape);
  run_menu(screen_, menus_.logout, recorder([&](MenuDef& m, MenuEvent event, bool leave) {
             if (event == kStart) {
               bind_list_pick(m, field::kLogoutUser, menus_.value(1), chosen, 24, names, {});
               return kRun;
             }
             if (leave) return kEnd;
             picks.push_back(menus_.value(1).picked);
             // The long line has 88 characters (28 before the 60 letters) and arrives uncut in
             // spite of the limit of 24. The check runs in the second round, before the third pick
             // replaces the text.
             if (picks.size() == 2) EXPECT_EQ(chosen, long_line);
             return kStay;
           }));
  EXPECT_EQ(picks, (std::vector<std::optional<std::size_t>>{1u, 2u, std::nullopt}));
}

TEST_F(MenuTest, ListPickChoosesFromItsNames) {
  const std::vector<std::string> names = {"alice", "bob", "carol", "Cedric"};
  std::string chosen;
  terminal_.press(KeyCode::kPick);
  terminal_.then([&] {
    EXPECT_EQ(row(1), " alice");
    EXPECT_EQ(row(4), " Cedric");
    EXPECT_EQ(attr_at(1, 1), Attr::kSelected);
  });
  terminal_.press(KeyCode::kDown);
  terminal_.press(KeyCode::kEnter);  // bob
  terminal_.then([&] { EXPECT_EQ(row(1), "") << "the screen under the pick window is back"; });
  terminal_.press(KeyCode::kPick);
  // The "c" alone would stop at carol; "ce" goes on to Cedric, so the letters are searched as one
  // prefix.
  terminal_.type("ce");               // a typed prefix jumps, whatever the case
  terminal_.press(KeyCode::kEscape);  // closes without a change
  terminal_.press(KeyCode::kPick);
  // Starts a new prefix, as the letters typed before Escape are forgotten. Both carol and Cedric
  // fit, and the first one wins.
  terminal_.type("c");
  terminal_.press(KeyCode::kEnter);  // carol
  terminal_.press(KeyCode::kEnter);
  run_menu(screen_, menus_.del, recorder([&](MenuDef& m, MenuEvent event, bool) {
             if (event == kStart) {
               bind_list_pick(m, field::kDeleteUser, menus_.value(3), chosen, 24, names, {.rows = 16, .columns = 80});
             } else {
               // Runs at kDone, while the slot still holds the pick; carol is entry 2, counted
               // from 0.
               EXPECT_EQ(menus_.value(3).picked, 2u);
             }
             return event == kStart ? kRun : kEnd;
           }));
  EXPECT_EQ(chosen, "carol");
}

// With nothing picked yet, the field's own text decides where the window opens. "BR" begins both
// bravo and Brown whatever the case; the earlier one, on row 2, is selected, and picking it
// replaces the typed letters.
TEST_F(MenuTest, PickOpensAtTheFirstEntryThatTheTypedTextBegins) {
  const std::vector<std::string> names = {"alpha", "bravo", "Brown", "charlie"};
  std::string chosen;
  terminal_.type("BR");
  terminal_.press(KeyCode::kPick);
  terminal_.then([&] { EXPECT_EQ(attr_at(2, 1), Attr::kSelected) << "bravo"; });
  terminal_.press(KeyCode::kEnter);
  terminal_.press(KeyCode::kEnter);
  run_menu(screen_, menus_.del, recorder([&](MenuDef& m, MenuEvent event, bool) {
             if (event == kStart) bind_list_pick(m, field::kDeleteUser, menus_.value(3), chosen, 24, names, {});
             return event == kStart ? kRun : kEnd;
           }));
  EXPECT_EQ(chosen, "bravo");
}

TEST_F(MenuTest, FilePickListsMatchingFilesOfTheCurrentDirectory) {
  TempDir dir;
  // "lib" and "notes.txt" must stay out of the list, as "*.lib" needs the dot and the ending. The
  // capitals of C.LIB sort before small letters, which puts it on the first row.
  for (const char* name : {"b.lib", "a.lib", "notes.txt", "lib", "C.LIB"}) write_bytes(dir.file(name), {1});
  const std::string back = screen_.platform().current_directory();
  // The pattern names no directory, so the process has to be in the test's own one before the menu
  // runs.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  std::string chosen;
  terminal_.press(KeyCode::kPick);
  terminal_.then([&] {
    EXPECT_TRUE(state_.in_pick) << "the status line's Ins goes while a pick window runs";
    EXPECT_EQ(row(1), " C.LIB") << "patterns ignore letter case";
    EXPECT_EQ(row(2), " a.lib");
    EXPECT_EQ(row(3), " b.lib");
    EXPECT_EQ(row(4), "");
  });
  terminal_.press(KeyCode::kEnd);
  terminal_.press(KeyCode::kEnter);
  terminal_.press(KeyCode::kEnter);
  const MenuOutcome result =
      run_menu(screen_, menus_.library_name, recorder([&](MenuDef& m, MenuEvent event, bool) {
                 if (event == kStart) bind_file_pick(m, field::kLibraryName, menus_.value(1), chosen, 64, "*.lib", {});
                 return event == kStart ? kRun : kEnd;
               }));
  // The current directory belongs to the whole process, so it is put back before TempDir removes
  // the directory and before other tests run.
  ASSERT_EQ(chdir(back.c_str()), 0);
  EXPECT_EQ(result, MenuOutcome::kAccepted);
  EXPECT_EQ(chosen, "b.lib");
  EXPECT_FALSE(state_.in_pick);
}

// The form runs inside the outer handler's kDone call and takes its keys from the middle of the
// same script: "x" and the first Escape are the form's, the second Escape is the outer menu's.
TEST_F(MenuTest, SubMenusRunInsideHandlersAndTheMenuComesBack) {
  std::string name, password;
  terminal_.press(KeyCode::kEnter);  // ADD
  terminal_.type("x");
  terminal_.then([&] { EXPECT_EQ(row(21), "ADD  NAME x"); });
  terminal_.press(KeyCode::kEscape);
  terminal_.then([&] { EXPECT_EQ(row(21), "USERNAMES  ADD  DELETE"); });
  terminal_.press(KeyCode::kEscape);
  const MenuOutcome result = run_menu(screen_, menus_.usernames, [&](MenuDef& m, MenuEvent event, bool leave) {
    if (event == kDone && !leave) {
      const MenuOutcome form = run_menu(screen_, menus_.add, [&](MenuDef& f, MenuEvent e, bool) {
        if (e == kStart) {
          bind_text_field(f, field::kAddName, menus_.value(1), name, 24);
          bind_text_field(f, field::kAddPassword, menus_.value(2), password, 24);
        }
        return e == kStart ? kRun : kEnd;
      });
      EXPECT_EQ(form, MenuOutcome::kLeft);
      // The form has its own menu record, so the outer menu still has ADD selected.
      EXPECT_EQ(m.current_id, command::kAddUser);
      // Keeps the outer menu open, which then draws itself again over the form.
      return kStay;
    }
    return event == kStart ? kRun : kEnd;
  });
  EXPECT_EQ(result, MenuOutcome::kLeft);
}

// Nothing is queued, so the input has ended at the first read. The handler would answer kStay to
// any kDone, so asking it could loop for good; the menu leaves by itself, and kStart remains the
// only call.
TEST_F(MenuTest, ClosedInputEndsEveryMenuWithoutAskingTheHandler) {
  const MenuOutcome result = run_menu(
      screen_, menus_.admin, recorder([](MenuDef&, MenuEvent event, bool) { return event == kStart ? kRun : kStay; }));
  EXPECT_EQ(result, MenuOutcome::kLeft);
  EXPECT_EQ(calls_.size(), 1u);
  EXPECT_TRUE(screen_.closed());
}

}  // namespace
}  // namespace bk::test
