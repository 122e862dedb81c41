#include <unistd.h>

#include "support/temp_dir.h"
#include "ui/menu_fixture.h"

namespace bk::test {
namespace {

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
  terminal_.type("q");
  terminal_.press(KeyCode::kEnter);
  const int result = run_menu(screen_, menus_.admin, recorder([](MenuDef& m, int event, int leave) {
    if (event == 1 && leave == 0 && m.current_id == 15) return 0;
    return event == 0 ? 0 : -1;
  }));
  EXPECT_EQ(result, kMenuAccepted);
  EXPECT_EQ(calls_, (std::vector<HandlerCall>{{0, 0, 13}, {1, 0, 14}, {1, 1, 14}, {1, 0, 15}}));
}

TEST_F(MenuTest, RefusedStartRunsNothing) {
  terminal_.press(KeyCode::kEnter);
  EXPECT_EQ(run_menu(screen_, menus_.usernames, recorder([](MenuDef&, int, int) { return -1; })), kMenuRefused);
  EXPECT_EQ(calls_.size(), 1u);
  EXPECT_EQ(terminal_.draws(), 0);
  EXPECT_FALSE(terminal_.script_done()) << "no key may be read";
}

TEST_F(MenuTest, OnlyTheFirstCountCommandsAreOffered) {
  menus_.admin.count = 3;
  terminal_.press(KeyCode::kLeft);  // wraps from STYLES to QUIT
  terminal_.then([&] { EXPECT_EQ(row(21), "ADMIN  STYLES  USER NAMES  QUIT"); });
  terminal_.press(KeyCode::kEnter);
  terminal_.type("l");  // LOG OUTS is hidden: nothing moves
  terminal_.press(KeyCode::kEnter);
  run_menu(screen_, menus_.admin, recorder([&](MenuDef&, int event, int) { return event == 1 && calls_.size() == 3 ? 0 : (event == 0 ? 0 : -1); }));
  ASSERT_EQ(calls_.size(), 3u);
  EXPECT_EQ(calls_[1].current_id, 15);
  EXPECT_EQ(calls_[2].current_id, 15);
}

TEST_F(MenuTest, TextFieldsEditTheirBuffersWithinTheirSize) {
  std::string name = "old", password;
  FieldValue name_value, password_value;
  terminal_.press(KeyCode::kBackspace, 3);
  terminal_.type("bob");
  terminal_.press(KeyCode::kHome);
  terminal_.press(KeyCode::kDelete);
  terminal_.type("R");  // insert mode: Rob
  terminal_.press(KeyCode::kInsert);
  terminal_.type("T");  // overwrite: RTb
  terminal_.press(KeyCode::kInsert);
  terminal_.press(KeyCode::kTab);
  terminal_.type(std::string(30, 'p'));
  terminal_.then([&] {
    EXPECT_EQ(row(21), "ADD  NAME RTb");
    EXPECT_EQ(row(22), " PASSWORD " + std::string(24, 'p'));
    EXPECT_EQ(row(23), "Enter new user's password");
    EXPECT_EQ(attr_at(22, 10), Attr::kActiveField);
    EXPECT_EQ(attr_at(21, 10), Attr::kField);
  });
  terminal_.press(KeyCode::kEnter);
  const int result = run_menu(screen_, menus_.add, recorder([&](MenuDef& m, int event, int) {
    if (event == 0) {
      init_field_value(name_value, name, 24);
      init_field_value(password_value, password, 24);
      m.fields[0].value = &name_value;
      m.fields[1].value = &password_value;
    }
    return 0;
  }));
  EXPECT_EQ(result, kMenuAccepted);
  EXPECT_EQ(name, "RTb");
  EXPECT_EQ(password, std::string(24, 'p'));
  EXPECT_EQ(calls_.back(), (HandlerCall{1, 0, 23}));
}

TEST_F(MenuTest, CancelledFormAndAFormThatStaysOpen) {
  terminal_.press(KeyCode::kEnter);   // refused by the handler: stays
  terminal_.press(KeyCode::kEscape);  // cancelled
  std::string text;
  FieldValue value;
  const int result = run_menu(screen_, menus_.which_style, recorder([&](MenuDef& m, int event, int leave) {
    if (event == 0) {
      init_field_value(value, text, 24);
      m.fields[0].value = &value;
      return 0;
    }
    return leave == 0 ? -1 : 0;
  }));
  EXPECT_EQ(result, kMenuLeft);
  EXPECT_EQ(calls_, (std::vector<HandlerCall>{{0, 0, 38}, {1, 0, 38}, {1, 1, 38}}));
}

TEST_F(MenuTest, ChoiceAndNumberFields) {
  std::string name, minimum, maximum, type;
  std::string category = "DATE";
  FieldValue values[5];
  terminal_.type(" ");  // AUTOSTYLE: NO -> YES
  terminal_.press(KeyCode::kTab);
  terminal_.press(KeyCode::kTab);
  terminal_.type("1x2-");  // MINLEN takes digits and a sign, 3 at the most
  terminal_.press(KeyCode::kBackTab, 3);  // round to MAXLEN: the hidden fields are not offered
  terminal_.then([&] { EXPECT_EQ(row(20), "MODIFY AUTOSTYLE YES" + std::string(10, ' ') + "CATEGORY DATE"); });
  terminal_.press(KeyCode::kRight);
  terminal_.press(KeyCode::kEnter);
  MenuDef& form = menus_.style_edit;
  form.count = 4;
  run_menu(screen_, form, recorder([&](MenuDef& m, int event, int) {
    if (event == 0) {
      init_field_value(values[1], category, 24);
      init_field_value(values[2], minimum, 3);
      init_field_value(values[3], maximum, 3);
      m.fields[1].value = &values[1];
      m.fields[2].value = &values[2];
      m.fields[3].value = &values[3];
    }
    return 0;
  }));
  EXPECT_EQ(form.fields[0].current_choice, 9);
  EXPECT_EQ(minimum, "12-");
  // BackTab three times from MINLEN: CATEGORY, AUTOSTYLE, MAXLEN; Right there does nothing.
  EXPECT_EQ(calls_.back().current_id, 42);
}

TEST_F(MenuTest, ListPickChoosesFromItsNames) {
  const std::vector<std::string> names = {"alice", "bob", "carol", "Cedric"};
  std::string chosen;
  FieldValue value;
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
  terminal_.type("ce");  // a typed prefix jumps, whatever the case
  terminal_.press(KeyCode::kEscape);  // closes without a change
  terminal_.press(KeyCode::kPick);
  terminal_.type("c");
  terminal_.press(KeyCode::kEnter);  // carol
  terminal_.press(KeyCode::kEnter);
  run_menu(screen_, menus_.del, recorder([&](MenuDef& m, int event, int) {
    if (event == 0) {
      init_field_value(value, chosen, 24);
      value.names = &names;
      value.window_rows = 16;
      value.window_columns = 80;
      m.fields[0].value = &value;
    }
    if (event == 1) EXPECT_EQ(chosen, "carol");
    return 0;
  }));
  EXPECT_EQ(chosen, "carol");
}

TEST_F(MenuTest, FilePickListsMatchingFilesOfTheCurrentDirectory) {
  TempDir dir;
  for (const char* name : {"b.lib", "a.lib", "notes.txt", "lib"}) write_bytes(dir.file(name), {1});
  const std::string back = screen_.platform->current_directory();
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  std::string chosen;
  FieldValue value;
  terminal_.press(KeyCode::kPick);
  terminal_.then([&] {
    EXPECT_EQ(row(1), " a.lib");
    EXPECT_EQ(row(2), " b.lib");
    EXPECT_EQ(row(3), "");
  });
  terminal_.press(KeyCode::kEnd);
  terminal_.press(KeyCode::kEnter);
  terminal_.press(KeyCode::kEnter);
  const int result = run_menu(screen_, menus_.library_name, recorder([&](MenuDef& m, int event, int) {
    if (event == 0) {
      init_field_value(value, chosen, 64);
      value.pattern = "*.lib";
      m.fields[0].value = &value;
    }
    return 0;
  }));
  ASSERT_EQ(chdir(back.c_str()), 0);
  EXPECT_EQ(result, kMenuAccepted);
  EXPECT_EQ(chosen, "b.lib");
}

TEST_F(MenuTest, SubMenusRunInsideHandlersAndTheMenuComesBack) {
  std::string name, password;
  FieldValue a, b;
  terminal_.press(KeyCode::kEnter);  // ADD
  terminal_.type("x");
  terminal_.then([&] { EXPECT_EQ(row(21), "ADD  NAME x"); });
  terminal_.press(KeyCode::kEscape);
  terminal_.then([&] { EXPECT_EQ(row(21), "USERNAMES  ADD  DELETE"); });
  terminal_.press(KeyCode::kEscape);
  const int result = run_menu(screen_, menus_.usernames, [&](MenuDef& m, int event, int leave) {
    if (event == 1 && leave == 0) {
      const int form = run_menu(screen_, menus_.add, [&](MenuDef& f, int e, int) {
        if (e == 0) {
          init_field_value(a, name, 24);
          init_field_value(b, password, 24);
          f.fields[0].value = &a;
          f.fields[1].value = &b;
        }
        return 0;
      });
      EXPECT_EQ(form, kMenuLeft);
      EXPECT_EQ(m.current_id, 18);
      return -1;
    }
    return 0;
  });
  EXPECT_EQ(result, kMenuLeft);
}

TEST_F(MenuTest, ClosedInputEndsEveryMenuWithoutAskingTheHandler) {
  const int result = run_menu(screen_, menus_.admin, recorder([](MenuDef&, int event, int) { return event == 0 ? 0 : -1; }));
  EXPECT_EQ(result, kMenuLeft);
  EXPECT_EQ(calls_.size(), 1u);
  EXPECT_TRUE(screen_.closed());
}

}  // namespace
}  // namespace bk::test
