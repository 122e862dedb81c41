// Menus run headless: a scripted in-memory terminal and a handler that
// records every call.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "runtime/memory_terminal.h"
#include "ui/menu_definitions.h"
#include "ui/menu_runner.h"
#include "ui/screen.h"

namespace bk::test {

struct HandlerCall {
  int event;
  int leave;
  int current_id;
  bool operator==(const HandlerCall&) const = default;
};

class MenuTest : public ::testing::Test {
 protected:
  MenuTest() { place_menus(menus_, 25); }

  // A handler that records its calls and answers with `answer`.
  MenuHandler recorder(std::function<int(MenuDef&, int, int)> answer = nullptr) {
    return [this, answer](MenuDef& menu, int event, int leave) {
      calls_.push_back({event, leave, menu.current_id});
      return answer ? answer(menu, event, leave) : 0;
    };
  }
  // The text of a screen row without its trailing blanks.
  std::string row(int r) const {
    std::string text = terminal_.row(r);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  Attr attr_at(int r, int c) const { return terminal_.shown().at(r, c).attr; }

  MemoryTerminal terminal_{25, 80};
  Screen screen_{terminal_};
  MenuSet menus_ = make_menus();
  std::vector<HandlerCall> calls_;
};

}  // namespace bk::test
