// Menus run headless: a scripted in-memory terminal and a handler that
// records every call.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "runtime/terminal/memory_terminal.h"
#include "support/screen_text.h"
#include "ui/menu_definitions.h"
#include "ui/menu_runner.h"
#include "ui/screen.h"

namespace bk::test {

struct HandlerCall {
  MenuEvent event;
  bool leave;
  int current_id;
  bool operator==(const HandlerCall&) const = default;
};

using HandlerAnswer = std::function<HandlerResult(MenuDef&, MenuEvent, bool)>;

class MenuTest : public ::testing::Test {
 protected:
  MenuTest() { place_menus(menus_, 25); }
  // A flow that ended before its script did would have skipped checks.
  void TearDown() override {
    EXPECT_EQ(terminal_.unused_steps(), 0u) << "the menu ended before the scripted keys and checks were used up";
  }

  // A handler that records its calls and answers with `answer` (when there
  // is none: the menu runs, and ends at the first choice).
  MenuHandler recorder(HandlerAnswer answer = nullptr) {
    return [this, answer](MenuDef& menu, MenuEvent event, bool leave) {
      calls_.push_back({event, leave, menu.current_id});
      if (answer) return answer(menu, event, leave);
      return event == MenuEvent::kStart ? HandlerResult::kRun : HandlerResult::kEnd;
    };
  }
  std::string row(int r) const { return screen_row(terminal_, r); }
  Attr attr_at(int r, int c) const { return terminal_.shown().at(r, c).attr; }

  MemoryTerminal terminal_{25, 80};
  MenuState state_;
  Screen screen_{terminal_, system_platform(), state_};
  MenuSet menus_ = make_menus();
  std::vector<HandlerCall> calls_;
};

inline constexpr MenuEvent kStart = MenuEvent::kStart;
inline constexpr MenuEvent kDone = MenuEvent::kDone;
inline constexpr HandlerResult kRun = HandlerResult::kRun;
inline constexpr HandlerResult kRefuse = HandlerResult::kRefuse;
inline constexpr HandlerResult kStay = HandlerResult::kStay;
inline constexpr HandlerResult kEnd = HandlerResult::kEnd;

}  // namespace bk::test
