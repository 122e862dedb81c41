// Runs the built program against real files in a private directory.
#pragma once

#include <gtest/gtest.h>

#include "support/subprocess.h"
#include "support/temp_dir.h"
#include "support/user_file_bytes.h"

namespace bk::test {

class ProgramTest : public ::testing::Test {
 protected:
  // The program with `args`, run in the test's directory.
  ProcessOptions program(std::vector<std::string> args) { return program_in(dir_.path(), std::move(args)); }
  ProcessResult run(std::vector<std::string> args, const std::string& input = "") {
    return run_process(program(std::move(args)), input);
  }
  std::string user_file() const { return dir_.file("tarnwel3.ini"); }
  void write_users(const std::vector<TestUser>& users) {
    write_bytes(user_file(), user_file_bytes(dir_.path(), 1, users));
  }

  TempDir dir_;
};

inline std::string console_error(const std::string& message) {
  return "bkadmin: " + message + "  Press <RETURN> to continue.\n";
}

// A failure of a job made for scripts: one line, nothing waited for.
inline std::string script_error(const std::string& message) { return "bkadmin: " + message + "\n"; }

}  // namespace bk::test
