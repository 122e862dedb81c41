// The terminals and code page administrators have: 8-bit names shown one
// cell a byte, typed characters stored as the code page's bytes, the key
// sequences of other terminal families, and a terminal made too small.
#include "e2e/tmux_fixture.h"
#include "support/data_file_bytes.h"

namespace bk::test {
namespace {

class TerminalTest : public TmuxTest {
 protected:
  // Users, styles and a library whose names hold bytes above 0x7F.
  void install() {
    write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1,
                                             {{"super", ""},
                                              {"A\xE9"
                                               "B"},
                                              {"Jos\x82"}}));
    write_bytes(dir_.file("specs/styles.twx"),
                styles_file_bytes({{.name = "Caf\x82"}, {.name = "STYLE2"}, {.name = "\xE9t\xE9"}}, 0));
    write_bytes(dir_.file("specs/a.lib"), spec_library_bytes({{"S\xE9"
                                                               "A",
                                                               0, pattern(3, 1)}},
                                                             3));
  }
  // The rows of the pick window open now: from the row under its title to
  // the row above its bottom border.
  std::vector<std::string> pick_rows(int from, int count) {
    std::vector<std::string> rows;
    for (int r = from; r < from + count; ++r) rows.push_back(screen_row(r));
    return rows;
  }
};

// What each name shows as, one cell a byte: é of latin1 is Ú in cp850, and
// a C-locale terminal, which can show no such character, shows '?'.
TEST_F(TerminalTest, EightBitNamesShowOneCellEachInEveryCodePageAndLocale) {
  install();
  const struct {
    const char* env;
    std::vector<std::string> users;   // the DELETE pick window
    std::vector<std::string> styles;  // the WHICH STYLE pick window
    std::string spec;                 // the WHICH SPEC pick window
  } cases[] = {
      {"LANG=C.UTF-8",
       {" A\xC3\x9A"
        "B",
        " Jos\xC3\xA9"},
       {" Caf\xC3\xA9", " STYLE2", " \xC3\x9At\xC3\x9A"},
       " S\xC3\x9A"
       "A"},
      {"LANG=C.UTF-8 BKADMIN_CODEPAGE=latin1",
       {" A\xC3\xA9"
        "B",
        " Jos?"},  // 0x82 is a C1 control in latin1
       {" Caf?", " STYLE2", " \xC3\xA9t\xC3\xA9"},
       " S\xC3\xA9"
       "A"},
      {"LANG=C", {" A?B", " Jos?"}, {" Caf?", " STYLE2", " ?t?"}, " S?A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env);
    start("-tooltech", "-x 80 -y 25", c.env);  // the form shows NAME
    ASSERT_TRUE(wait_for_text("ADMIN  STYLES")) << screen();
    ASSERT_TRUE(step("Right Enter", "USERNAMES  ADD  DELETE")) << screen();
    ASSERT_TRUE(step("Right Enter", "DELETE USER")) << screen();
    ASSERT_TRUE(step("F2", "Select a user name to delete")) << screen();
    ASSERT_TRUE(wait_for([&] { return pick_rows(1, 2) == c.users; })) << screen();
    EXPECT_EQ(screen_row(3), "") << "nothing after the names";
    keys("Escape Escape Escape");
    ASSERT_TRUE(wait_for([&] { return screen_row(21).find("ADMIN  STYLES") == 0; })) << screen();
    // The styles: their pick window, then the form of the one picked, then
    // the window again after ORDER has moved it and the list scrolled.
    ASSERT_TRUE(step("Home Enter", "STYLES  MODIFY  ORDER  SAVE")) << screen();
    ASSERT_TRUE(step("Enter F2", "STYLE2")) << screen();
    ASSERT_TRUE(wait_for([&] { return pick_rows(1, 3) == c.styles; })) << screen();
    keys("Enter");  // the first
    ASSERT_TRUE(step("Enter", "NAME")) << screen();
    EXPECT_NE(screen_row(21).find("NAME" + c.styles[0]), std::string::npos) << screen_row(21);
    keys("Escape");
    ASSERT_TRUE(step("Right Enter", "ORDER")) << screen();
    keys("C-u");  // the field offers the style picked last
    keys("-l STYLE2");
    keys("Tab a Tab");  // after the last, picked with End in its window
    ASSERT_TRUE(step("F2", "STYLE2")) << screen();
    keys("End Enter Enter");
    ASSERT_TRUE(wait_for([&] { return screen_row(21).find("STYLES  MODIFY  ORDER  SAVE") == 0; })) << screen();
    ASSERT_TRUE(step("Home Enter F2", "STYLE2")) << screen();
    keys("Down Down Up Up");
    const std::vector<std::string> ordered = {c.styles[0], c.styles[2], c.styles[1]};
    ASSERT_TRUE(wait_for([&] { return pick_rows(1, 3) == ordered; })) << screen();
    EXPECT_EQ(screen_row(4), "");
    // A specification: its pick window and its form.
    keys("Escape Escape");
    ASSERT_TRUE(wait_for([&] { return screen_row(21).find("STYLES  MODIFY  ORDER  SAVE") == 0; })) << screen();
    ASSERT_TRUE(step("Escape", "Really want to quit without saving changes?")) << screen();
    ASSERT_TRUE(step("y", "ADMIN  STYLES")) << screen();
    ASSERT_TRUE(step("End Enter", "CONVERSION SPEC LIBRARY NAME")) << screen();
    keys("-l a.lib");
    ASSERT_TRUE(step("Enter Enter", "MODIFY WHICH SPEC")) << screen();
    ASSERT_TRUE(step("F2", c.spec.substr(1))) << screen();
    EXPECT_EQ(screen_row(1), c.spec);
    keys("Enter");
    ASSERT_TRUE(step("Enter", "HIDDEN NO")) << screen();
    EXPECT_NE(joined_screen().find(c.spec.substr(1)), std::string::npos) << screen();
    end_session();
  }
}

// A list longer than its window, scrolled every way: each row is one
// name whole, its 8-bit byte one cell, and nothing stays of another.
TEST_F(TerminalTest, ScrollingAListOfEightBitNamesLeavesNoStrayCells) {
  write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, {{"super", ""}}));
  std::vector<TestStyle> styles;
  for (int i = 0; i < 40; ++i) {
    styles.push_back(
        {.name = std::string(i % 3 == 0 ? "N\x82" : "LONGER N\x82") + (i < 10 ? "0" : "") + std::to_string(i)});
  }
  write_bytes(dir_.file("specs/styles.twx"), styles_file_bytes(styles, 0));
  const auto shown = [](const TestStyle& style) {
    std::string row = " ";
    for (const char c : style.name) row += c == '\x82' ? std::string("\xC3\xA9") : std::string(1, c);
    return row;
  };
  start("", "-x 80 -y 25", "LANG=C.UTF-8");
  ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
  ASSERT_TRUE(step("Home Enter", "STYLES  MODIFY  ORDER  SAVE")) << screen();
  ASSERT_TRUE(step("Enter F2", "/40")) << screen();
  // The rows between the window's borders are consecutive names from the
  // one at the top, each whole.
  const auto rows_are_names = [&] {
    const std::string top = screen_row(1);
    std::size_t first = 0;
    while (first < styles.size() && shown(styles[first]) != top) ++first;
    if (first == styles.size()) return false;
    for (int r = 1; r < 18; ++r) {
      const std::size_t index = first + static_cast<std::size_t>(r - 1);
      if (index < styles.size() && screen_row(r) != shown(styles[index])) return false;
    }
    return true;
  };
  // Each key, and the entry chosen after it (the window's count shows it).
  const std::pair<const char*, int> moves[] = {{"PPage", 1}, {"NPage", 18}, {"NPage", 35}, {"Down", 36}, {"NPage", 40},
                                               {"End", 40},  {"PPage", 23}, {"Up", 22},    {"Home", 1},  {"NPage", 18}};
  for (const auto& [key, chosen] : moves) {
    SCOPED_TRACE(key);
    keys(key);
    const std::string count = " " + std::to_string(chosen) + "/40 ";
    ASSERT_TRUE(wait_for([&] { return screen_row(18).find(count) != std::string::npos && rows_are_names(); }))
        << screen();
  }
}

TEST_F(TerminalTest, ACharacterTypedIsStoredAsTheCodePagesByteAndOneItLacksIsRefused) {
  write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, {{"super", ""}}));
  start("", "-x 80 -y 25", "LANG=C.UTF-8");
  ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
  ASSERT_TRUE(step("Right Enter", "USERNAMES  ADD  DELETE")) << screen();
  ASSERT_TRUE(step("Enter", "ADD  NAME")) << screen();
  keys("-l 'J\xE2\x82\xAC\xC3\xA9'");  // J€é: cp850 has no €
  ASSERT_TRUE(wait_for([&] { return screen_row(21) == "ADD  NAME J\xC3\xA9"; })) << screen();
  keys("Tab");
  keys("-l '\xC3\xB8'");  // ø, cp850's 0x9B, as the password
  keys("Enter");
  ASSERT_TRUE(wait_for([&] { return screen().find("ADD  NAME") == std::string::npos; })) << screen();
  ASSERT_EQ(leave_user_names_and_quit(), "0\n");
  EXPECT_EQ(text_at(read_bytes(user_file()), record_at(1) + 24, 28), "J\x82");
  EXPECT_EQ(password_of(read_bytes(user_file()), record_at(1)), "\x9B");
}

// A name and a password given on the command line, at a prompt and typed
// in the menus are the same bytes: super's password set at -chpwd's prompt
// opens the menus, ADD finds the user -useradd made, and -userdel finds
// the one ADD made.
TEST_F(TerminalTest, TheCommandLineAndTheMenusTakeTheSameNamesAndPasswords) {
  const std::string utf8 = "LANG=C.UTF-8";
  ProcessOptions chpwd = program({"-chpwd", "super"});
  set_environment(chpwd, utf8);
  chpwd.terminal = true;
  Child child(chpwd);
  ASSERT_TRUE(child.read_until("Please enter the password for 'super':"));
  child.write("pw\n");
  ASSERT_TRUE(child.read_until("Please enter new password:"));
  child.write("p\xC3\xB8\n");  // pø
  ASSERT_TRUE(child.read_until("again for verification:"));
  child.write("p\xC3\xB8\n");
  ProcessResult r = child.finish();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(password_of(read_bytes(user_file()), record_at(0)), "p\x9B");

  ProcessOptions add = program({"-useradd", "Jos\xC3\xA9"});
  set_environment(add, utf8);
  r = run_process(add, "p\xC3\xB8\nold\nold");  // no line end after the last answer
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(text_at(read_bytes(user_file()), record_at(1) + 24, 28), "Jos\x82");

  start("", "-x 80 -y 25", utf8);
  ASSERT_TRUE(wait_for_text("Please enter the password for 'super':")) << screen();
  keys("-l 'p\xC3\xB8'");
  ASSERT_TRUE(step("Enter", "ADMIN  STYLES")) << screen();
  ASSERT_TRUE(step("Right Enter", "USERNAMES  ADD  DELETE")) << screen();
  for (const char* name : {"Jos\xC3\xA9", "Zo\xC3\xAB"}) {
    ASSERT_TRUE(step("Home Enter", "ADD  NAME")) << screen();
    keys("C-u");  // the form offers the name added last
    keys("-l '" + std::string(name) + "'");
    keys("Tab C-u");
    keys("-l new");
    keys("Enter");
    ASSERT_TRUE(wait_for([&] { return screen().find("ADD  NAME") == std::string::npos; })) << screen();
  }
  ASSERT_EQ(leave_user_names_and_quit(), "0\n");
  const auto after = read_bytes(user_file());
  ASSERT_EQ(after.size(), record_at(3)) << "José was found, not added twice";
  EXPECT_EQ(password_of(after, record_at(1)), "new");
  EXPECT_EQ(text_at(after, record_at(2) + 24, 28), "Zo\x89");

  ProcessOptions del = program({"-userdel", "Zo\xC3\xAB"});
  set_environment(del, utf8);
  r = run_process(del, "p\xC3\xB8\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "User 'Zo\\x89' deleted\n");
}

// Sent as raw bytes: what other terminal families send for Home, End, F1
// and F2, under three terminal types that do not name them all.
TEST_F(TerminalTest, TheKeySequencesOfOtherTerminalsAreTheirKeys) {
  write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, {{"super", ""}, {"bob", ""}}));
  const std::vector<std::string> homes = {"1b 5b 31 7e", "1b 5b 37 7e", "1b 5b 48", "1b 4f 48"};
  const std::vector<std::string> ends = {"1b 5b 34 7e", "1b 5b 38 7e", "1b 5b 46", "1b 4f 46"};
  const std::vector<std::string> f1s = {"1b 4f 50", "1b 5b 31 31 7e", "1b 5b 5b 41"};
  const std::vector<std::string> f2s = {"1b 4f 51", "1b 5b 31 32 7e", "1b 5b 5b 42"};
  const std::string first = "Provides autostyling additions and modifications";
  for (const char* term : {"TERM=xterm-256color", "TERM=vt100", "TERM=linux"}) {
    SCOPED_TRACE(term);
    start("-tooltech", "-x 80 -y 25", term);
    ASSERT_TRUE(wait_for_text("ADMIN  STYLES")) << screen();
    for (std::size_t i = 0; i < homes.size(); ++i) {
      SCOPED_TRACE(homes[i]);
      tmux("send-keys -t main -H " + ends[i]);
      ASSERT_TRUE(wait_for([&] { return screen_row(22) != first && !screen_row(22).empty(); })) << screen();
      tmux("send-keys -t main -H " + homes[i]);
      ASSERT_TRUE(wait_for([&] { return screen_row(22) == first; })) << screen();
    }
    for (const std::string& f1 : f1s) {
      SCOPED_TRACE(f1);
      tmux("send-keys -t main -H " + f1);
      ASSERT_TRUE(wait_for_text("STYLES  (page 1 of 1)")) << screen();
      keys("Escape");
      ASSERT_TRUE(wait_for([&] { return screen().find("page 1 of 1") == std::string::npos; })) << screen();
    }
    ASSERT_TRUE(step("Right Enter", "USERNAMES  ADD  DELETE")) << screen();
    ASSERT_TRUE(step("Right Enter", "DELETE USER")) << screen();
    for (const std::string& f2 : f2s) {
      SCOPED_TRACE(f2);
      tmux("send-keys -t main -H " + f2);
      ASSERT_TRUE(wait_for_text("Select a user name to delete")) << screen();
      keys("Escape");
      ASSERT_TRUE(wait_for([&] { return screen_row(1).empty(); })) << screen();
    }
    end_session();
  }
}

TEST_F(TerminalTest, F1AndAltHInAPickWindowShowTheHelpOfItsField) {
  write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, {{"super", ""}, {"bob", ""}}));
  start("");
  ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
  ASSERT_TRUE(step("Right Enter", "USERNAMES  ADD  DELETE")) << screen();
  ASSERT_TRUE(step("Right Enter", "DELETE USER")) << screen();
  for (const char* help : {"F1", "M-h"}) {
    SCOPED_TRACE(help);
    ASSERT_TRUE(step("F2", "Select a user name to delete")) << screen();
    ASSERT_TRUE(step(help, "USER  (page 1 of 1)")) << screen();
    EXPECT_NE(joined_screen().find("F2 lists the users that can be deleted"), std::string::npos) << screen();
    keys("Escape");
    ASSERT_TRUE(wait_for([&] { return screen().find("page 1 of 1") == std::string::npos; })) << screen();
    EXPECT_EQ(screen_row(1), " bob") << "the pick window is still open:\n" << screen();
    keys("Escape");
    ASSERT_TRUE(wait_for([&] { return screen_row(1).empty(); })) << screen();
  }
}

TEST_F(TerminalTest, TypeShowsAndTakesFourDigitsAndRefusesMoreThan4095) {
  write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, {{"super", ""}}));
  write_bytes(dir_.file("specs/styles.twx"), styles_file_bytes({{.name = "Wide", .type = 4095}}, 0));
  start("-tooltech");
  ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
  ASSERT_TRUE(step("Enter", "STYLES  MODIFY  ORDER  SAVE")) << screen();
  keys("Enter");
  keys("-l Wide");
  ASSERT_TRUE(step("Enter", "TYPE 4095")) << screen();
  keys("Tab Tab Tab Tab Tab Tab C-u");
  ASSERT_TRUE(step("-l 5000", "TYPE 5000")) << screen();
  ASSERT_TRUE(step("Enter", "Type must be 0 to 4095")) << screen();
  keys("Enter");
  ASSERT_TRUE(wait_for([&] { return screen().find("Type must be") == std::string::npos; })) << screen();
  EXPECT_NE(screen().find("TYPE 5000"), std::string::npos) << "the form stays:\n" << screen();
  keys("C-u");
  keys("-l 1234");
  keys("Enter");
  ASSERT_TRUE(wait_for([&] { return screen_row(21).find("STYLES  MODIFY  ORDER  SAVE") == 0; })) << screen();
  keys("End Enter");
  ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(dir_.file("specs/styles.bak")); })) << screen();
  keys("Escape");
  ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
  keys("q Enter");
  ASSERT_EQ(exit_status(), "0\n");
  EXPECT_EQ(run({"-stlist"}).out, "USERDEFINED   1234       Wide\n");
}

TEST_F(TerminalTest, ATerminalMadeTooSmallShowsTheSizeNeededThenTheWholeMenuAgain) {
  write_bytes(user_file(), user_file_bytes(dir_.file("specs"), 1, {{"super", ""}}));
  start("");
  ASSERT_TRUE(wait_for_text("ADMIN  STYLES"));
  ASSERT_TRUE(step("Right", "Modifies user names")) << screen();
  tmux("resize-window -t main -x 70 -y 20");
  ASSERT_TRUE(wait_for([&] {
    return screen_row(0) == "The terminal is 70x20" && screen_row(1) == "Make it 80x24 or larger";
  })) << screen();
  EXPECT_EQ(screen().find("ADMIN"), std::string::npos) << "no menu cut to fit:\n" << screen();
  keys("Enter");  // nothing happens while it is too small
  tmux("resize-window -t main -x 80 -y 25");
  ASSERT_TRUE(wait_for([&] { return screen_row(21).find("ADMIN  STYLES  USER NAMES") == 0; })) << screen();
  EXPECT_EQ(screen_row(22), "Modifies user names") << "the menu's state is kept";
  EXPECT_EQ(screen().find("The terminal is"), std::string::npos);
  EXPECT_NE(screen_row(24).find("ALT-H for more help"), std::string::npos) << "the bottom line whole:\n" << screen();
  keys("q Enter");
  EXPECT_EQ(exit_status(), "0\n");
}

}  // namespace
}  // namespace bk::test
