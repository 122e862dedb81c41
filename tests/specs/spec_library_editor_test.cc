/*
 * Drives the conversion specification editor with scripted keys and checks the screen rows and the
 * bytes of the library it saves. Keys and the checks given to then() are queued first; run()
 * starts the editor, which works through the queue in order, so a check sees the screen and the
 * file as they are at its place among the keys. Code outside then() runs before the editor starts
 * or after it has returned. The starting library has its blocks scattered, while a save writes
 * them compacted, so the two differ in bytes even when no entry was changed.
 */
#include "specs/spec_library_editor.h"
#include "support/screen_text.h"

#include <gtest/gtest.h>

#include "support/data_file_bytes.h"
#include "support/faulty_platform.h"
#include "support/headless_session.h"
#include "support/temp_dir.h"
#include "ui/error_help.h"

namespace bk::test {
namespace {

class SpecEditorTest : public EditorTest {
 protected:
  SpecEditorTest() { context_.tooltech = true; }
  void SetUp() override { write_three(); }
  // In the flags 0x0001 is HIDDEN and 0x0002 is READONLY; ALPHA's 0x0004 has no field in the form,
  // so it must come through an edit unchanged. The failed-save test calls this again for each
  // fault, to undo the library saved in the round before.
  void write_three() {
    write_bytes(library_, spec_library_bytes({{"ALPHA", 0x0004, pattern(100, 1)},
                                              {"BETA", 0x0000, pattern(7, 2)},
                                              {"GAMMA", 0x0001, pattern(250, 3)}},
                                             4000, BlockLayout::kScattered));
  }
  void run() { edit_spec_library(context_, library_); }
  // MODIFY, WHICH SPEC `name`: the edit form opens on its NAME field.
  void modify(const std::string& name) {
    // Home brings the menu back to MODIFY after save() has moved it to SAVE. The name field may
    // still hold the name of the last MODIFY, so the name is replaced and not just typed.
    terminal_.press(KeyCode::kHome);
    terminal_.press(KeyCode::kEnter);
    retype(name);
    terminal_.press(KeyCode::kEnter);
  }
  void save() {
    terminal_.press(KeyCode::kEnd);
    terminal_.press(KeyCode::kEnter);
  }
  void leave() { terminal_.press(KeyCode::kEscape); }

  std::string library_ = dir_.file("conv.lib");
};

// Follows ALPHA's flags through two MODIFYs: 0x0004 gains HIDDEN and READONLY and becomes 0x0007,
// then loses HIDDEN and is saved as 0x0006. The second form has to show what the first one
// accepted, with no save between them.
TEST_F(SpecEditorTest, EveryFieldOfTheEditFormReachesTheSavedLibrary) {
  modify("ALPHA");
  terminal_.then([&] {
    EXPECT_EQ(row(21), "MODIFY  NAME ALPHA" + std::string(28, ' ') + "HIDDEN NO");
    EXPECT_EQ(row(22), "    READONLY NO" + std::string(31, ' ') + "DELETE NO") << "the third bit shows nowhere";
  });
  retype("FIRST");
  terminal_.press(KeyCode::kTab);
  terminal_.type(" ");  // HIDDEN: YES
  terminal_.press(KeyCode::kTab);
  terminal_.type(" ");  // READONLY: YES
  terminal_.press(KeyCode::kEnter);
  terminal_.press(KeyCode::kHome);
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] { EXPECT_EQ(row(21), "MODIFY WHICH SPEC FIRST") << "the name is kept between MODIFYs"; });
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] {
    EXPECT_NE(row(21).find("HIDDEN YES"), std::string::npos) << row(21);
    EXPECT_NE(row(22).find("READONLY YES"), std::string::npos) << row(22);
  });
  // The reopened form starts on NAME again, so one Tab reaches HIDDEN.
  terminal_.press(KeyCode::kTab);
  terminal_.type(" ");  // HIDDEN back to NO
  terminal_.press(KeyCode::kEnter);
  save();
  leave();  // saved: nothing is asked
  run();
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(read_bytes(library_), spec_library_bytes({{"FIRST", 0x0006, pattern(100, 1)},
                                                      {"BETA", 0x0000, pattern(7, 2)},
                                                      {"GAMMA", 0x0001, pattern(250, 3)}},
                                                     4000));
}

// Names need not be unique. The two TWINs are told apart by HIDDEN: once the first is renamed to
// ONE, the same search lands on the second.
TEST_F(SpecEditorTest, RenamedIsFoundUnderItsNewNameAndTheFirstOfTwoWins) {
  write_bytes(library_, spec_library_bytes({{"TWIN", 0x0001, pattern(3, 1)}, {"TWIN", 0x0000, pattern(4, 2)}}, 4));
  modify("TWIN");
  terminal_.then([&] { EXPECT_NE(row(21).find("HIDDEN YES"), std::string::npos) << "the first in directory order"; });
  retype("ONE");
  terminal_.press(KeyCode::kEnter);
  modify("TWIN");
  terminal_.then([&] { EXPECT_NE(row(21).find("HIDDEN NO"), std::string::npos) << "now the second"; });
  // Escape leaves the form without accepting it, so the second TWIN is saved as it was.
  terminal_.press(KeyCode::kEscape);
  modify("NOSUCH");  // no specification of that name: back to the menu
  terminal_.then([&] { EXPECT_EQ(row(21), "CONVERSION SPEC  MODIFY  SAVE"); });
  save();
  leave();
  run();
  EXPECT_EQ(read_bytes(library_),
            spec_library_bytes({{"ONE", 0x0001, pattern(3, 1)}, {"TWIN", 0x0000, pattern(4, 2)}}, 4));
}

TEST_F(SpecEditorTest, DeletedIsLeftOutBySaveAndCanBeUnmarked) {
  modify("BETA");
  // From NAME the Tabs pass HIDDEN and READONLY and stop on DELETE.
  terminal_.press(KeyCode::kTab, 3);
  terminal_.type(" ");  // DELETE: YES
  terminal_.press(KeyCode::kEnter);
  save();
  terminal_.then([&] {
    EXPECT_EQ(read_bytes(library_),
              spec_library_bytes({{"ALPHA", 0x0004, pattern(100, 1)}, {"GAMMA", 0x0001, pattern(250, 3)}}, 4000));
  });
  modify("BETA");  // still offered
  terminal_.then([&] { EXPECT_NE(row(22).find("DELETE YES"), std::string::npos) << row(22); });
  terminal_.press(KeyCode::kTab, 3);
  terminal_.type(" ");  // DELETE: NO
  terminal_.press(KeyCode::kEnter);
  // The file on disk has no BETA at this point, so this save cannot take BETA's block from there.
  save();
  leave();
  run();
  EXPECT_EQ(read_bytes(library_), spec_library_bytes({{"ALPHA", 0x0004, pattern(100, 1)},
                                                      {"BETA", 0x0000, pattern(7, 2)},
                                                      {"GAMMA", 0x0001, pattern(250, 3)}},
                                                     4000))
      << "its data comes back from the library as opened";
}

// Three editor sessions on one file. What counts as unsaved is an accepted form, not a difference
// in the data, and the mark goes away only with a save that succeeds or when the edits are
// dropped.
TEST_F(SpecEditorTest, QuitQuestionOnlyForUnsavedEdits) {
  const auto original = read_bytes(library_);
  leave();  // nothing accepted: no question
  run();
  modify("BETA");
  terminal_.press(KeyCode::kEnter);  // accepted, nothing changed: unsaved all the same
  leave();
  terminal_.then([&] { EXPECT_EQ(row(23), "Really want to quit without saving changes? (Y/N)"); });
  terminal_.type("n");
  terminal_.then([&] { EXPECT_EQ(row(21), "CONVERSION SPEC  MODIFY  SAVE"); });
  leave();
  terminal_.press(KeyCode::kEscape);  // Esc goes back to the menu, the edits kept
  terminal_.then([&] { EXPECT_EQ(row(21), "CONVERSION SPEC  MODIFY  SAVE"); });
  leave();
  terminal_.type("x");  // ignored: the question stays
  terminal_.type("y");  // only Y leaves and drops the edits
  run();
  EXPECT_EQ(read_bytes(library_), original);
  modify("BETA");
  terminal_.press(KeyCode::kEnter);
  save();
  leave();  // right after a successful SAVE: no question
  run();
  EXPECT_NE(read_bytes(library_), original) << "saved compacted";
}

TEST_F(SpecEditorTest, FailedSaveKeepsTheEditsAndTheUnsavedMark) {
  for (const Fault& fault : editor_save_faults(kErrorWriteSpecification, 50)) {
    SCOPED_TRACE(fault.what);
    write_three();
    const auto original = read_bytes(library_);
    errors_.clear();
    modify("BETA");
    retype("RENAMED");
    terminal_.press(KeyCode::kEnter);
    // Armed from within the queue, so that the editor opens the library without the fault and only
    // the save meets it.
    terminal_.then([&] { fault.arm(platform_); });
    save();
    terminal_.then([&] {
      EXPECT_EQ(row(23), error_text(fault.error));
      // A fresh platform drops the fault while the editor is still running, which lets the second
      // save go through.
      platform_ = FaultyPlatform();
      EXPECT_EQ(read_bytes(library_), original);
    });
    terminal_.press(KeyCode::kEnter);
    leave();
    terminal_.then([&] { EXPECT_EQ(row(23), "Really want to quit without saving changes? (Y/N)"); });
    terminal_.type("n");
    save();
    leave();
    run();
    // Exactly one error: the retry reports nothing.
    EXPECT_EQ(errors_, std::vector<int>{fault.error});
    EXPECT_EQ(read_bytes(library_), spec_library_bytes({{"ALPHA", 0x0004, pattern(100, 1)},
                                                        {"RENAMED", 0x0000, pattern(7, 2)},
                                                        {"GAMMA", 0x0001, pattern(250, 3)}},
                                                       4000));
  }
}

// An uninterrupted run first supplies the bytes of a finished save. The same keys are then played
// again with the save killed at its first write, its second and so on up to the fifth, and the
// library must be one of the two whole files each time.
TEST_F(SpecEditorTest, InterruptedSaveLeavesTheOldOrTheNewLibrary) {
  const auto original = read_bytes(library_);
  // Takes the platform as a parameter and builds a session of its own, because killed_during()
  // hands in the platform to use. The fixture's terminal and context play no part here, so
  // tooltech is set again.
  auto flow = [&](Platform& platform) {
    HeadlessSession session(platform);
    session.context.tooltech = true;
    MemoryTerminal& t = session.terminal;
    t.press(KeyCode::kEnter);
    t.type("BETA");
    t.press(KeyCode::kEnter);
    t.press(KeyCode::kTab, 3);
    t.type(" ");
    for (const auto& key : {KeyCode::kEnter, KeyCode::kEnd, KeyCode::kEnter, KeyCode::kEscape}) t.press(key);
    edit_spec_library(session.context, library_);
  };
  flow(platform_);
  const auto saved = read_bytes(library_);
  ASSERT_NE(saved, original);
  for (int writes = 1; writes <= 5; ++writes) {
    // An earlier round may already have put the new library in place, so each round starts from
    // the old one.
    write_bytes(library_, original);
    EXPECT_TRUE(killed_during(writes, [&](FaultyPlatform& platform) { flow(platform); }))
        << "the save made fewer writes than " << writes;
    const auto now = read_bytes(library_);
    EXPECT_TRUE(now == original || now == saved) << "killed after write " << writes;
  }
}

}  // namespace
}  // namespace bk::test
