/*
 * Drives the styles editor from the keyboard side and judges it by the screen rows it shows and
 * the bytes it leaves on disk. A typical test writes a styles file, queues key presses and `then`
 * checks on the terminal, and calls run(), which plays the queue through run_styles; a check
 * queued with `then` runs at its place between the keys. Statements outside the queue run at once,
 * so the original bytes are read before run() and the results after it. A script has to end by
 * leaving the menu, with an answer to the quit question where edits are unsaved.
 */
#include "styles/styles_editor.h"
#include "support/screen_text.h"

#include "runtime/terminal/memory_terminal.h"
#include "styles/styles_fixture.h"
#include "support/headless_session.h"
#include "ui/error_help.h"

namespace bk::test {
namespace {

// 0 is both the category of USERDEFINED and the answer for a name that is not found, so callers
// cannot tell the two apart. "DAT" gives 0 and not 2: a prefix of DATE is no match.
TEST(FindCategory, NamesIgnoreLetterCaseAndAnythingElseIsUserDefined) {
  const struct {
    const char* text;
    std::uint16_t category;
  } cases[] = {{"USERDEFINED", 0}, {"date", 2}, {"Phone", 5}, {"TIME", 6}, {"nonsense", 0}, {"", 0}, {"DAT", 0}};
  for (const auto& c : cases) EXPECT_EQ(find_category(c.text), c.category) << c.text;
}

// The helpers only queue keys; nothing happens until run(). They start from the menu, so a form or
// message still open has to be closed by the script before the next helper is used.
class StylesEditorTest : public StylesTest {
 protected:
  void run() { run_styles(context_, dir_.path()); }
  // MODIFY, WHICH STYLE `name`: the edit form opens on its AUTOSTYLE field.
  void modify(const std::string& name) {
    // Home makes the first choice current whatever was used last, so modify() works after an ORDER
    // or a SAVE. In the form that opens under tooltech, Tab counts from AUTOSTYLE: 1 CATEGORY, 2
    // MINLEN, 3 MAXLEN, 4 NAME, 5 DELETE, 6 TYPE.
    terminal_.press(KeyCode::kHome);
    terminal_.press(KeyCode::kEnter);
    retype(name);
    terminal_.press(KeyCode::kEnter);
  }
  void order(const std::string& moved, char place, const std::string& target) {
    terminal_.press(KeyCode::kHome);
    // ORDER is one step right of MODIFY, which Home selects.
    terminal_.press(KeyCode::kRight);
    terminal_.press(KeyCode::kEnter);
    retype(moved);
    terminal_.press(KeyCode::kTab);
    terminal_.type(std::string(1, place));  // B or A
    terminal_.press(KeyCode::kTab);
    terminal_.type(target);
    terminal_.press(KeyCode::kEnter);
  }
  void save() {
    // SAVE is the last choice of the menu, so End reaches it from any other.
    terminal_.press(KeyCode::kEnd);
    terminal_.press(KeyCode::kEnter);
  }
  // Escape at the menu ends the visit at once when nothing is unsaved; otherwise the Y/N question
  // opens and the script must type the answer.
  void leave() { terminal_.press(KeyCode::kEscape); }
  std::vector<std::string> names_in_file() {
    std::vector<std::string> names;
    // Opens a visit of its own on the file, so this sees what a save has written and not the table
    // in the running editor. A file that cannot be opened gives an empty list.
    visit([&](StylesVisit& v) {
      for (const StyleEntry& e : v.entries) names.push_back(e.name);
    });
    return names;
  }
  void write_pqrs() {
    // Type, block length and block bytes differ in each style (P has 3 bytes from 1, S has 6 from
    // 4), so a record that ends up with another's block shows in the byte comparisons.
    write_styles({{.name = "P", .type = 1, .block = pattern(3, 1)},
                  {.name = "Q", .type = 2, .block = pattern(4, 2)},
                  {.name = "R", .type = 3, .block = pattern(5, 3)},
                  {.name = "S", .type = 4, .block = pattern(6, 4)}},
                 6);
  }
};

TEST_F(StylesEditorTest, EveryFieldOfTheEditFormUnderTooltech) {
  context_.tooltech = true;
  write_styles(
      {{.name = "Alpha", .category = 2, .min_length = 3, .max_length = 9, .block = pattern(5, 10), .extra = 0xA1},
       {.name = "Beta", .type = 7, .block = pattern(2, 20), .extra = 0xB2}},
      5);
  const auto original = read_bytes(styles_path());
  modify("Alpha");
  terminal_.then([&] {
    // The whole row is compared, so the columns are checked too: 19 characters and 11 blanks put
    // CATEGORY at column 30.
    EXPECT_EQ(row(20), "MODIFY AUTOSTYLE NO" + std::string(11, ' ') + "CATEGORY DATE");
    EXPECT_EQ(row(21), "          MINLEN 3" + std::string(14, ' ') + "MAXLEN 9" + std::string(8, ' ') + "NAME Alpha");
    EXPECT_EQ(row(22), "          DELETE NO" + std::string(15, ' ') + "TYPE 0");
  });
  terminal_.type(" ");  // AUTOSTYLE: YES
  terminal_.press(KeyCode::kTab);
  retype("phone");  // category names ignore letter case
  terminal_.press(KeyCode::kTab);
  // A length is one signed byte: 200 - 256 = -56, the value expected on the screen and in the file
  // below.
  retype("200");  // kept as the byte 200, shown as -56
  terminal_.press(KeyCode::kTab);
  retype("-1");
  terminal_.press(KeyCode::kTab);
  retype("Renamed");
  // Two steps, from NAME past DELETE to TYPE.
  terminal_.press(KeyCode::kTab, 2);
  retype(" +12x");  // blanks, a sign, digits up to the first other character
  terminal_.press(KeyCode::kEnter);
  // The new name is looked up before any save, so the accepted form must already have changed the
  // table in memory.
  modify("Renamed");
  terminal_.then([&] {
    EXPECT_NE(row(20).find("AUTOSTYLE YES"), std::string::npos) << row(20);
    EXPECT_NE(row(20).find("CATEGORY PHONE"), std::string::npos) << row(20);
    EXPECT_NE(row(21).find("MINLEN -56"), std::string::npos) << row(21);
    EXPECT_NE(row(21).find("MAXLEN -1"), std::string::npos) << row(21);
    EXPECT_NE(row(22).find("TYPE 12"), std::string::npos) << row(22);
  });
  // The form was opened just to look at it; Escape closes it without accepting it again.
  terminal_.press(KeyCode::kEscape);
  // The three-line form leaves nothing above the two-line menu it returns to.
  terminal_.then([&] {
    EXPECT_EQ(row(20), "");
    EXPECT_EQ(row(21).substr(0, 14), "STYLES  MODIFY");
  });
  save();
  leave();  // saved: nothing is asked
  run();
  EXPECT_TRUE(errors_.empty());
  // Block and extra bytes of the edited style must come through unchanged, and Beta must not
  // change at all. Flags 1 is the autostyle bit.
  EXPECT_EQ(read_bytes(styles_path()),
            styles_file_bytes({{.name = "Renamed",
                                .type = 12,
                                .category = 5,
                                .flags = 1,
                                .min_length = -56,
                                .max_length = -1,
                                .block = pattern(5, 10),
                                .extra = 0xA1},
                               {.name = "Beta", .type = 7, .block = pattern(2, 20), .extra = 0xB2}},
                              5));
  EXPECT_EQ(read_bytes(backup_path()), original);
}

TEST_F(StylesEditorTest, TypeTakesFourDigitsAndRefusesWhatTheFileCannotKeep) {
  context_.tooltech = true;
  write_styles({{.name = "Wide", .type = 4095, .block = pattern(3, 1)}}, 3);
  // TYPE is the last of the seven fields, six steps from AUTOSTYLE.
  const auto to_type = [&] { terminal_.press(KeyCode::kTab, 6); };
  modify("Wide");
  terminal_.then([&] { EXPECT_NE(row(22).find("TYPE 4095"), std::string::npos) << row(22); });
  to_type();
  // Removes the last digit, 4095 to 409, so that the 4 typed next makes 4094. The field must have
  // room for four digits even when it opens full.
  terminal_.press(KeyCode::kBackspace);
  terminal_.type("4");
  terminal_.then([&] { EXPECT_NE(row(22).find("TYPE 4094"), std::string::npos) << "a fourth digit fits" << row(22); });
  retype("1234");
  terminal_.press(KeyCode::kEnter);
  modify("Wide");
  terminal_.then([&] { EXPECT_NE(row(22).find("TYPE 1234"), std::string::npos) << row(22); });
  to_type();
  // 4095 is the largest value of 12 bits. A save keeps only those bits, so 5000 would come back as
  // 5000 - 4096 = 904 if the form let it through.
  retype("5000");
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] { EXPECT_EQ(row(23), "Type must be 0 to 4095"); });
  // This Enter closes the message and does not submit the form again, as the single error expected
  // at the end shows.
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] {
    EXPECT_EQ(row(20).substr(0, 6), "MODIFY") << "the form stays";
    EXPECT_NE(row(22).find("TYPE 5000"), std::string::npos) << "with what was typed: " << row(22);
  });
  // Escape drops just the refused 5000. The 1234 accepted by the form before it is in the table
  // and is what the save writes.
  terminal_.press(KeyCode::kEscape);  // the style stays as it was
  save();
  leave();
  run();
  EXPECT_EQ(errors_, std::vector<int>{kErrorTypeOutOfRange});
  EXPECT_EQ(read_bytes(styles_path()), styles_file_bytes({{.name = "Wide", .type = 1234, .block = pattern(3, 1)}}, 3));
}

// A length is a signed byte: -128 shows whole, and is kept whole when the
// form is accepted as it is.
TEST_F(StylesEditorTest, LengthsShowAndKeepTheirSign) {
  const TestStyle style{.name = "Neg", .min_length = -128, .max_length = -1, .block = pattern(3, 1)};
  write_styles({style}, 3);
  modify("Neg");
  // MAXLEN stays at column 32 whatever the width of MINLEN: 18 + 14 for "3" in the other tests, 21
  // + 11 for "-128" here.
  terminal_.then([&] { EXPECT_EQ(row(21), "          MINLEN -128" + std::string(11, ' ') + "MAXLEN -1"); });
  terminal_.press(KeyCode::kEnter);
  save();
  leave();
  run();
  EXPECT_EQ(read_bytes(styles_path()), styles_file_bytes({style}, 3));
}

// Type 0 offers the two lengths and type 7 does not. In both cases the fields left off the form
// must reach the file with their old values.
TEST_F(StylesEditorTest, WithoutTooltechHiddenFieldsKeepTheirValues) {
  struct Case {
    std::uint16_t type;
    std::string line_2;  // what the edit form shows on its second line
  } cases[] = {{.type = 0, .line_2 = "          MINLEN 3" + std::string(14, ' ') + "MAXLEN 9"},
               {.type = 7, .line_2 = ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const TestStyle style{
        .name = "Alpha", .type = c.type, .category = 2, .min_length = 3, .max_length = 9, .block = pattern(5, 10)};
    write_styles({style}, 5);
    modify("Alpha");
    terminal_.then([&] {
      EXPECT_EQ(row(21), c.line_2);
      EXPECT_EQ(row(22), "") << "no DELETE or TYPE";
    });
    terminal_.type(" ");
    terminal_.press(KeyCode::kEnter);
    save();
    leave();
    run();
    // Autostyle is the one field the script changes, so the expected file differs from the first
    // one in that flag alone.
    TestStyle saved = style;
    saved.flags = 1;
    EXPECT_EQ(read_bytes(styles_path()), styles_file_bytes({saved}, 5));
    // The form has seven fields under tooltech. The menu description outlives the visit, so a
    // count lowered to hide fields has to be restored or the next visit would open with too few.
    EXPECT_EQ(menus_.style_edit.count, 7) << "the form's count comes back";
  }
}

// Places are counted as they stand once the moved style is taken out: P before R leaves Q, R, S
// and puts P between Q and R. Moving a style before or after itself changes nothing.
TEST_F(StylesEditorTest, OrderMovesAStyleBeforeOrAfterAnother) {
  const struct {
    const char* moved;
    char place;
    const char* target;
    std::vector<std::string> order;
  } cases[] = {
      {"P", 'B', "R", {"Q", "P", "R", "S"}}, {"P", 'A', "S", {"Q", "R", "S", "P"}},
      {"S", 'B', "P", {"S", "P", "Q", "R"}}, {"S", 'A', "Q", {"P", "Q", "S", "R"}},
      {"Q", 'B', "Q", {"P", "Q", "R", "S"}}, {"Q", 'A', "Q", {"P", "Q", "R", "S"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.moved) + c.place + c.target);
    // Each case needs the file in its first order, as the case before has saved its own.
    write_pqrs();
    order(c.moved, c.place, c.target);
    save();
    leave();
    run();
    EXPECT_EQ(names_in_file(), c.order);
  }
  // The blocks travel with their records.
  write_pqrs();
  // P goes from first to last, so every block changes its offset: P's three bytes must now follow
  // the six of S.
  order("P", 'A', "S");
  save();
  leave();
  run();
  EXPECT_EQ(read_bytes(styles_path()), styles_file_bytes({{.name = "Q", .type = 2, .block = pattern(4, 2)},
                                                          {.name = "R", .type = 3, .block = pattern(5, 3)},
                                                          {.name = "S", .type = 4, .block = pattern(6, 4)},
                                                          {.name = "P", .type = 1, .block = pattern(3, 1)}},
                                                         6));
}

TEST_F(StylesEditorTest, OrderWithANameOfNoStyleStaysOpen) {
  write_pqrs();
  const auto original = read_bytes(styles_path());
  // The Enter at the end of order() submits the form with the empty name, which is refused like an
  // unknown one.
  order("P", 'A', "");  // the second STYLE left empty
  terminal_.then([&] { EXPECT_EQ(row(23), "Style doesn't exist"); });
  // Closes the message; the form below it must still be open to take the X.
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] { EXPECT_EQ(row(21).substr(0, 5), "ORDER") << "the form stays"; });
  terminal_.type("X");
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] { EXPECT_EQ(row(23), "Style doesn't exist"); });
  terminal_.press(KeyCode::kEnter);
  // A form that was never accepted leaves the visit without unsaved edits, so the Escape after it
  // ends the visit without a question.
  terminal_.press(KeyCode::kEscape);  // cancelled: nothing changed
  leave();                            // and nothing to ask about
  run();
  EXPECT_EQ(errors_, (std::vector<int>{kErrorNoSuchStyle, kErrorNoSuchStyle}));
  EXPECT_EQ(read_bytes(styles_path()), original);
}

// Deleting only marks the entry. Save skips marked entries but the table keeps them, so the mark
// can be taken off again within the same visit.
TEST_F(StylesEditorTest, DeletedStyleIsLeftOutBySaveAndCanComeBack) {
  context_.tooltech = true;
  write_pqrs();
  const auto original = read_bytes(styles_path());
  modify("Q");
  terminal_.press(KeyCode::kTab, 5);
  terminal_.type(" ");  // DELETE: YES
  terminal_.press(KeyCode::kEnter);
  save();
  // Runs between the two saves, while the editor is still open, and reads the file from disk.
  terminal_.then([&] { EXPECT_EQ(names_in_file(), (std::vector<std::string>{"P", "R", "S"})); });
  modify("Q");  // still offered
  terminal_.press(KeyCode::kTab, 5);
  terminal_.type(" ");  // DELETE: NO
  terminal_.press(KeyCode::kEnter);
  save();
  leave();
  run();
  // Byte equality is possible because write_pqrs() lays the file out packed, as a save does. Q's
  // block is no longer in the saved file by then.
  EXPECT_EQ(read_bytes(styles_path()), original) << "its block comes back from the file the visit opened";
  EXPECT_EQ(names_in_file(), (std::vector<std::string>{"P", "Q", "R", "S"}));
}

TEST_F(StylesEditorTest, RenamedStyleIsFoundUnderItsNewNameAndTheFirstOfTwoWins) {
  context_.tooltech = true;
  write_pqrs();
  modify("Q");
  terminal_.press(KeyCode::kTab, 4);
  retype("P");  // now two styles are named P
  terminal_.press(KeyCode::kEnter);
  modify("P");
  // The type tells the two apart: the first P has type 1, the renamed Q has type 2.
  terminal_.then([&] { EXPECT_NE(row(22).find("TYPE 1"), std::string::npos) << "the first P in table order"; });
  terminal_.press(KeyCode::kEscape);
  modify("Q");  // no style of that name: back to the menu
  terminal_.then([&] { EXPECT_EQ(row(21).substr(0, 6), "STYLES"); });
  leave();
  // Answers the quit question that the accepted rename brings up; without it the script would stop
  // inside the visit.
  terminal_.type("y");
  run();
}

TEST_F(StylesEditorTest, QuitQuestionOnlyForUnsavedEdits) {
  write_pqrs();
  const auto original = read_bytes(styles_path());
  // Nothing accepted: no question.
  leave();
  run();
  // An accepted form that changed nothing asks; N stays, Y leaves and the
  // file is as it was.
  modify("P");
  // Accepting the form is what marks the visit unsaved; its values are not compared with the old
  // ones.
  terminal_.press(KeyCode::kEnter);
  leave();
  terminal_.then([&] { EXPECT_EQ(row(23), "Really want to quit without saving changes? (Y/N)"); });
  terminal_.type("n");
  terminal_.then([&] { EXPECT_EQ(row(21).substr(0, 6), "STYLES"); });
  leave();
  terminal_.type("y");
  run();
  EXPECT_EQ(read_bytes(styles_path()), original);
  // The backup is made by a save, so leaving without one must not create it.
  EXPECT_FALSE(exists(backup_path()));
  // A second visit starts clean; after a SAVE nothing is asked either.
  leave();
  run();
  modify("P");
  terminal_.press(KeyCode::kEnter);
  save();
  leave();
  run();
  EXPECT_TRUE(exists(backup_path()));
}

// For each fault: a failed save must leave the file whole, keep the new order in memory and still
// count it as unsaved, so that a second save in the same visit can succeed.
TEST_F(StylesEditorTest, FailedSaveKeepsTheEditsAndTheUnsavedMark) {
  for (const Fault& fault : editor_save_faults(kErrorModifyStyles, 10)) {
    SCOPED_TRACE(fault.what);
    write_pqrs();
    const auto original = read_bytes(styles_path());
    errors_.clear();
    order("P", 'A', "S");
    // Armed from the queue so that the fault meets the save and not the reading of the file when
    // the visit opens.
    terminal_.then([&] { fault.arm(platform_); });
    save();
    terminal_.then([&] {
      EXPECT_EQ(row(23), error_text(fault.error));
      // Takes the fault away before the script goes on; the retry below has to run on a working
      // platform.
      platform_ = FaultyPlatform();
      EXPECT_EQ(read_bytes(styles_path()), original);
    });
    terminal_.press(KeyCode::kEnter);
    leave();  // still unsaved: asked
    terminal_.then([&] { EXPECT_EQ(row(23), "Really want to quit without saving changes? (Y/N)"); });
    // N returns to the menu with the edits, which the next save writes.
    terminal_.type("n");
    save();
    leave();
    run();
    EXPECT_EQ(errors_, std::vector<int>{fault.error});
    EXPECT_EQ(names_in_file(), (std::vector<std::string>{"Q", "R", "S", "P"}));
  }
}

TEST_F(StylesEditorTest, ABackupThatCannotBeMadeIsToldInANoticeThatNamesWhereThePreviousFileIs) {
  write_pqrs();
  const auto original = read_bytes(styles_path());
  terminal_.then([&] {
    // Only the rename onto the backup's name fails; the one that puts the new styles file in place
    // goes through.
    platform_.fail_rename = [](const std::string&, const std::string& to) { return to.ends_with("/styles.bak"); };
  });
  save();
  terminal_.then([&] {
    const std::string prefix = "Saved; styles.bak could not be made, the previous file is styles.bak.";
    ASSERT_TRUE(row(23).starts_with(prefix)) << row(23);
    // The last 11 characters of the prefix are "styles.bak.", the start of a file name. Stepping
    // back over them makes the rest of the row the whole name, and that file must hold the old
    // bytes.
    EXPECT_EQ(read_bytes(dir_.file(row(23).substr(prefix.size() - 11))), original);
  });
  terminal_.press(KeyCode::kEnter);
  leave();
  run();
  // The save itself succeeded, so the notice does not count as an error.
  EXPECT_EQ(errors_, std::vector<int>{});
}

TEST_F(StylesEditorTest, InterruptedSaveLeavesTheOldOrTheNewFile) {
  write_pqrs();
  const auto original = read_bytes(styles_path());
  // Builds a session for the platform it is given, since the fixture's own terminal is tied to
  // another. The keys are those of order("P", 'A', "S"), save() and leave().
  auto flow = [&](Platform& platform) {
    HeadlessSession session(platform);
    MemoryTerminal& terminal = session.terminal;
    for (const auto& step : {KeyCode::kHome, KeyCode::kRight, KeyCode::kEnter}) terminal.press(step);
    terminal.type("P");
    terminal.press(KeyCode::kTab);
    terminal.type("A");
    terminal.press(KeyCode::kTab);
    terminal.type("S");
    for (const auto& step : {KeyCode::kEnter, KeyCode::kEnd, KeyCode::kEnter, KeyCode::kEscape}) terminal.press(step);
    run_styles(session.context, dir_.path());
  };
  flow(platform_);
  const auto saved = read_bytes(styles_path());
  // With equal files the check in the loop would pass whatever the save did.
  ASSERT_NE(saved, original);
  for (int writes = 1; writes <= 5; ++writes) {
    // Every round starts from the old file with no backup, so that the count of writes means the
    // same point of the save each time.
    write_bytes(styles_path(), original);
    std::remove(backup_path().c_str());
    EXPECT_TRUE(killed_during(writes, [&](FaultyPlatform& platform) { flow(platform); }))
        << "the save made fewer writes than " << writes;
    const auto now = read_bytes(styles_path());
    // The new file must replace the old in one step; a mixture or a shortened file fails here.
    EXPECT_TRUE(now == original || now == saved) << "killed after write " << writes;
  }
}

}  // namespace
}  // namespace bk::test
