/*
 * Checks help at three levels: the parsing of help text, the shipped file against the keys that
 * menus and errors use, and the help window on a scripted terminal. The window tests queue keys
 * and screen checks first and then call show_help or show_error_help, which uses the queue up in
 * order. A check queued with then() sees the screen as the keys before it left it.
 */
#include "ui/help.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "ui/error_help.h"
#include "ui/menu_fixture.h"

namespace bk::test {
namespace {

// Points the help state at a small file of its own, so that page texts are known. The window
// covers rows 13 to 20 (8 lines from row 13): the title on row 13, page text from row 14, and the
// help commands below it on row 21.
class HelpTest : public MenuTest {
 protected:
  void SetUp() override {
    write_bytes(dir_.file("tarnweln.hlp"), std::vector<std::uint8_t>(kHelp.begin(), kHelp.end()));
    state_.help.file_path = dir_.file("tarnweln.hlp");
    state_.help.menu = &menus_.help;
    state_.help.row = 13;
    state_.help.lines = 8;
    state_.help.columns = 80;
  }
  static constexpr std::string_view kHelp =
      "# comment\n"
      "[CAS] Styles\n"
      "first page\n"
      "---\n"
      "second page\n"
      "\n"
      "[XE9802] Modifying styles\n"
      "the disk may be full\n";
  TempDir dir_;
};

// The \r of a heading and the blank lines before the next heading are dropped: "page 2\n\n\n"
// yields the single line "page 2".
TEST(HelpFile, TopicsPagesAndComments) {
  const HelpFile file = HelpFile::parse("# x\n[A] Intro\r\nline 1\nline 2\n---\npage 2\n\n\n[????] Order\nmove\n");
  ASSERT_NE(file.find("A"), nullptr);
  EXPECT_EQ(file.find("A")->title, "Intro");
  EXPECT_EQ(file.find("A")->pages, (std::vector<std::vector<std::string>>{{"line 1", "line 2"}, {"page 2"}}));
  EXPECT_EQ(file.find("????")->pages.front(), std::vector<std::string>{"move"});
  EXPECT_EQ(file.find("B"), nullptr);
}

TEST(HelpFile, ShippedFileHasATopicForEveryKey) {
  const std::optional<HelpFile> file = HelpFile::load(system_platform(), HELP_FILE_PATH);
  ASSERT_TRUE(file.has_value());
  MenuSet menus = make_menus();
  std::vector<std::string_view> keys;
  for (MenuDef* menu : menus.table()) {
    for (const auto& c : menu->commands) keys.push_back(c.help_key);
    for (const auto& f : menu->fields) keys.push_back(f.help_key);
  }
  for (const auto& e : kErrorHelpTable) keys.push_back(e.help_key);
  // An empty key marks an item without help, so it is passed over.
  for (std::string_view key : keys) {
    if (!key.empty()) EXPECT_NE(file->find(key), nullptr) << key;
  }
}

TEST(HelpFile, ShippedTextsFitTheHelpAreaAt80Columns) {
  const std::optional<HelpFile> file = HelpFile::load(system_platform(), HELP_FILE_PATH);
  ASSERT_TRUE(file);
  for (const auto& [key, topic] : file->topics()) {
    for (std::size_t p = 0; p < topic.pages.size(); ++p) {
      // The area is 8 rows: a title and 7 lines, each drawn from column 1.
      EXPECT_LE(topic.pages[p].size(), 7u) << key << " page " << p + 1;
      // 78 characters from column 1 end in column 78, which leaves the last column, 79, blank.
      for (const std::string& line : topic.pages[p]) EXPECT_LE(line.size(), 78u) << key << ": " << line;
    }
  }
}

TEST_F(HelpTest, TopicPagesTurnAndTheScreenComesBack) {
  // Lies on the row where page text goes, so the end of the test can tell a restored row from one
  // merely cleared.
  screen_.cells().put(14, 0, "underneath", Attr::kNormal);
  terminal_.then([&] {
    EXPECT_NE(row(13).find("Styles  (page 1 of 2)"), std::string::npos) << row(13);
    EXPECT_EQ(row(14), " first page");
    EXPECT_EQ(row(21).substr(0, 14), "HELP NEXT PREV");
  });
  terminal_.press(KeyCode::kEnter);  // NEXT
  terminal_.then([&] { EXPECT_EQ(row(14), " second page"); });
  terminal_.press(KeyCode::kEnter);  // NEXT again: stays on the last page, and says so
  terminal_.then([&] { EXPECT_EQ(row(23), "This is the last page of the topic"); });
  // Dismisses the notice; the page below it must not have changed.
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] { EXPECT_EQ(row(14), " second page"); });
  // Seven steps left from NEXT land one to its right because the commands wrap around. The count
  // depends on how many commands the help menu has.
  terminal_.press(KeyCode::kLeft, 7);  // round to PREV
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] { EXPECT_EQ(row(14), " first page"); });
  terminal_.press(KeyCode::kEnter);  // PREV again
  terminal_.then([&] { EXPECT_EQ(row(23), "This is the first page of the topic"); });
  terminal_.press(KeyCode::kEnter);
  terminal_.press(KeyCode::kEscape);
  show_help(screen_, "CAS");
  screen_.present();
  EXPECT_EQ(row(14), "underneath");
  EXPECT_EQ(row(13), "");
}

TEST_F(HelpTest, LastErrorShowsTheTopicOfTheErrorShown) {
  // show_message waits for a key, so this Enter is queued before the call. The call also records
  // the error that show_error_help looks up.
  terminal_.press(KeyCode::kEnter);  // dismisses the message
  screen_.show_message(kErrorModifyStyles);
  terminal_.then([&] { EXPECT_EQ(row(14), " the disk may be full"); });
  terminal_.press(KeyCode::kEscape);
  show_error_help(screen_);
  // From inside another topic, LAST ERROR goes there too.
  terminal_.press(KeyCode::kRight, 2);
  terminal_.press(KeyCode::kEnter);
  terminal_.then([&] { EXPECT_EQ(row(14), " the disk may be full"); });
  terminal_.press(KeyCode::kEscape);
  show_help(screen_, "CAS");
  EXPECT_TRUE(terminal_.script_done());
}

TEST_F(HelpTest, MissingFileOrKeyIsOnlyANotice) {
  terminal_.then([&] { EXPECT_EQ(row(23), "No help for this item (NOPE)"); });
  terminal_.press(KeyCode::kEnter);
  show_help(screen_, "NOPE");
  // The new path counts from the next show_help on, although the earlier call has already read the
  // other file.
  state_.help.file_path = dir_.file("missing.hlp");
  terminal_.then([&] { EXPECT_EQ(row(23), "Help file not found: " + dir_.file("missing.hlp")); });
  terminal_.press(KeyCode::kEnter);
  show_help(screen_, "CAS");
  terminal_.then([&] { EXPECT_EQ(row(23), "No help for this error"); });
  terminal_.press(KeyCode::kEnter);
  // Set directly, since showing a message would take a key from the script.
  state_.last_error = kErrorNoSpecifications;  // an error without a topic
  show_error_help(screen_);
  EXPECT_TRUE(terminal_.script_done());
  // The screen would be closed if a notice had asked for more keys than were queued.
  EXPECT_FALSE(screen_.closed());
}

TEST_F(HelpTest, AltEAndLastErrorSayTheSameWhenThereIsNoErrorHelp) {
  // No error yet: Alt-E, and LAST ERROR from inside help.
  terminal_.then([&] { EXPECT_EQ(row(23), "No error has been shown"); });
  terminal_.press(KeyCode::kEnter);
  show_error_help(screen_);
  terminal_.press(KeyCode::kRight, 2);
  terminal_.press(KeyCode::kEnter);  // LAST ERROR
  terminal_.then([&] { EXPECT_EQ(row(23), "No error has been shown"); });
  terminal_.press(KeyCode::kEnter);
  // The notice leaves the help window open, so closing that takes a key of its own.
  terminal_.press(KeyCode::kEscape);
  show_help(screen_, "CAS");
}

}  // namespace
}  // namespace bk::test
