// A whole menu session in memory: a scripted terminal, its screen, the menu
// set and the context, on any platform; and the fixture that every editor's
// headless flows run in.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/terminal/memory_terminal.h"
#include "support/faulty_platform.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "ui/menu_context.h"

namespace bk::test {

// A session of its own on `platform`; each error it shows is added to
// `errors` when given.
struct HeadlessSession {
  explicit HeadlessSession(Platform& platform, std::vector<int>* errors = nullptr)
      : screen{terminal, platform, state}, errors_(errors) {
    place_menus(menus, 25);
  }

  MemoryTerminal terminal{25, 80};
  MenuState state;
  Screen screen;
  MenuSet menus = make_menus();

 private:
  std::vector<int>* errors_;

 public:
  MenuContext context{screen.platform(), screen, menus, false, [this](int error) {
                        if (errors_ != nullptr) errors_->push_back(error);
                        screen.show_message(error);
                      }};
};

// A private directory, a platform that fails on demand and a session on
// it, with the errors it showed. A flow that ends before its scripted keys
// and checks are used up fails: it would have skipped checks.
class EditorTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(terminal_.unused_steps(), 0u) << "the menu ended before the scripted keys and checks were used up";
  }
  std::string row(int r) const { return screen_row(terminal_, r); }
  void retype(const std::string& text) { test::retype(terminal_, text); }

  TempDir dir_;
  FaultyPlatform platform_;
  std::vector<int> errors_;
  HeadlessSession session_{platform_, &errors_};
  MemoryTerminal& terminal_ = session_.terminal;
  Screen& screen_ = session_.screen;
  MenuSet& menus_ = session_.menus;
  MenuContext& context_ = session_.context;
};

}  // namespace bk::test
