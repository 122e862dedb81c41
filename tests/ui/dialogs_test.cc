#include "ui/dialogs.h"

#include "ui/menu_fixture.h"

namespace bk::test {
namespace {

class DialogsTest : public MenuTest {};

// Only Y throws the edits away; N and Esc stay; any other key is ignored
// and the question stays until one of them.
TEST_F(DialogsTest, QuitQuestionLeavesOnlyOnY) {
  struct Case {
    Key key;
    bool leaves;
  } cases[] = {{.key = Key::character('n'), .leaves = false},
               {.key = Key::character('N'), .leaves = false},
               {.key = {KeyCode::kEscape, 0}, .leaves = false},
               {.key = Key::character('y'), .leaves = true},
               {.key = Key::character('Y'), .leaves = true}};
  for (const Case& c : cases) {
    for (const Key ignored : {Key{KeyCode::kEnter, 0}, Key::character('x'), Key{KeyCode::kDown, 0}}) {
      terminal_.then([&] { EXPECT_EQ(row(23), "Really want to quit without saving changes? (Y/N)"); });
      terminal_.press(ignored);
    }
    terminal_.then([&] { EXPECT_EQ(row(23), "Really want to quit without saving changes? (Y/N)"); });
    terminal_.press(c.key);
    EXPECT_EQ(leave_without_saving(screen_), c.leaves);
  }
  // Input that has ended: the menu ends anyway, so the edits go.
  EXPECT_TRUE(leave_without_saving(screen_));
}

TEST_F(DialogsTest, LockQuestionRetriesUntilTheLockIsHeldOrTheUserGivesUp) {
  int attempts = 0;
  auto granted_on = [&](int attempt) { return [&attempts, attempt] { return ++attempts >= attempt; }; };
  EXPECT_TRUE(lock_with_retry(screen_, granted_on(1)));
  EXPECT_EQ(attempts, 1) << "a lock granted at once asks nothing";

  attempts = 0;
  terminal_.then([&] { EXPECT_EQ(row(23), "Unable to lock user file. Try again ? (Y/N)"); });
  terminal_.type("yx");
  EXPECT_TRUE(lock_with_retry(screen_, granted_on(3)));
  EXPECT_EQ(attempts, 3);

  attempts = 0;
  terminal_.type("yn");
  EXPECT_FALSE(lock_with_retry(screen_, granted_on(99)));
  EXPECT_EQ(attempts, 2);
}

TEST_F(DialogsTest, LockQuestionGivesUpAtOnceWhenTheInputHasEnded) {
  int attempts = 0;
  EXPECT_FALSE(lock_with_retry(screen_, [&] { return ++attempts > 1000; }));
  EXPECT_EQ(attempts, 1);
}

}  // namespace
}  // namespace bk::test
