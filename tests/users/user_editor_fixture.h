// The user file editors run headless: a scripted in-memory terminal, the
// session's menus and context, and a user file in a private directory.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "runtime/terminal/memory_terminal.h"
#include "support/faulty_platform.h"
#include "support/headless_session.h"
#include "support/lock_holder.h"
#include "support/screen_text.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"
#include "ui/menu_context.h"

namespace bk::test {

class UserEditorTest : public EditorTest {
 protected:
  // ADD with a name (the field is cleared first) and a password.
  static void add(MemoryTerminal& terminal, const std::string& name, const std::string& password) {
    terminal.press(KeyCode::kHome);
    terminal.press(KeyCode::kEnter);
    clear_field(terminal);
    terminal.type(name);
    terminal.press(KeyCode::kTab);
    terminal.type(password);
    terminal.press(KeyCode::kEnter);
  }
  // DELETE with a typed name (the field is cleared first).
  static void remove(MemoryTerminal& terminal, const std::string& name) {
    terminal.press(KeyCode::kEnd);
    terminal.press(KeyCode::kEnter);
    clear_field(terminal);
    terminal.type(name);
    terminal.press(KeyCode::kEnter);
  }
  static void clear_field(MemoryTerminal& terminal) {
    terminal.press(KeyCode::kEnd);
    terminal.press(KeyCode::kBackspace, 30);
  }
  void write_users(const std::vector<TestUser>& users, std::uint8_t logged_in = 0) {
    auto bytes = user_file_bytes("/specs", 1, users);
    bytes[173] = logged_in;
    write_bytes(path_, bytes);
  }
  std::vector<std::uint8_t> file() const { return read_bytes(path_); }
  std::string name_at(std::size_t slot) const { return text_at(file(), record_at(slot) + 24, 28); }
  // Another workstation writes `bytes` at `offset` of the user file.
  void write_from_other_process(std::size_t offset, const std::vector<std::uint8_t>& bytes) {
    ProcessOptions dd;
    dd.program = "/bin/dd";
    dd.argv0 = "dd";
    dd.args = {"of=" + path_, "bs=1", "seek=" + std::to_string(offset), "conv=notrunc", "status=none"};
    EXPECT_EQ(run_process(dd, std::string(bytes.begin(), bytes.end())).status, 0);
  }

  std::string path_ = dir_.file("tarnwel3.ini");
};

}  // namespace bk::test
