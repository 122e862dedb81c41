// The user file editors run headless: a scripted in-memory terminal, the
// session's menus and context, and a user file in a private directory.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/screen_text.h"
#include "runtime/memory_terminal.h"
#include "support/faulty_platform.h"
#include "support/headless_session.h"
#include "support/lock_holder.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"
#include "ui/menu_context.h"

namespace bk::test {

class UserEditorTest : public ::testing::Test {
 protected:
  UserEditorTest() { place_menus(menus_, 25); }
  void TearDown() override {
    EXPECT_EQ(terminal_.unused_steps(), 0u) << "the menu ended before the scripted keys and checks were used up";
  }

  void write_users(const std::vector<TestUser>& users, std::uint8_t logged_in = 0) {
    auto bytes = user_file_bytes("/specs", 1, users);
    bytes[173] = logged_in;
    write_bytes(path_, bytes);
  }
  std::vector<std::uint8_t> file() const { return read_bytes(path_); }
  std::string name_at(std::size_t slot) const { return text_at(file(), record_at(slot) + 24, 28); }
  std::string row(int r) const { return screen_row(terminal_, r); }
  // Another workstation writes `bytes` at `offset` of the user file.
  void write_from_other_process(std::size_t offset, const std::vector<std::uint8_t>& bytes) {
    ProcessOptions dd;
    dd.program = "/bin/dd";
    dd.argv0 = "dd";
    dd.args = {"of=" + path_, "bs=1", "seek=" + std::to_string(offset), "conv=notrunc", "status=none"};
    EXPECT_EQ(run_process(dd, std::string(bytes.begin(), bytes.end())).status, 0);
  }

  TempDir dir_;
  std::string path_ = dir_.file("tarnwel3.ini");
  FaultyPlatform platform_;
  MemoryTerminal terminal_{25, 80};
  Screen screen_{terminal_, platform_};
  MenuSet menus_ = make_menus();
  std::vector<int> errors_;
  MenuContext context_{platform_, screen_, menus_, false, [this](int error) {
                         errors_.push_back(error);
                         screen_.show_message(error);
                       }};
};

}  // namespace bk::test
