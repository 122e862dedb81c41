/*
 * Runs find_user_file against a FaultyPlatform to pin down where it looks for tarnwel3.ini and how
 * a failed open steers it. The table test makes each open fail and records the paths asked for, so
 * it needs no files. The fixture tests put real files in three PATH directories and let chosen
 * opens through, to see which candidate wins and what the result reports.
 */
#include "users/user_file_search.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "support/faulty_platform.h"
#include "support/temp_dir.h"

namespace bk::test {
namespace {

struct SearchCase {
  const char* label;
  const char* program_name;
  // std::nullopt stands for an unset PATH, "" for one that is set but empty.
  std::optional<std::string> path_variable;
  std::vector<std::string> tried;  // candidates in the order they must be tried
};

TEST(FindUserFile, TriesProgramDirectoryCurrentDirectoryThenPath) {
  // ":/a::/b/" splits into "", "/a", "", "/b/". Each empty element gives the bare name again,
  // repeats are kept, and "/b/" gets no second slash. The end of "/a:" yields no such element.
  const SearchCase cases[] = {
      {"no directory in the program name", "bkadmin", "/a:/b", {"tarnwel3.ini", "/a/tarnwel3.ini", "/b/tarnwel3.ini"}},
      {"program directory first", "/opt/tw/bkadmin", "/a", {"/opt/tw/tarnwel3.ini", "tarnwel3.ini", "/a/tarnwel3.ini"}},
      {"relative program directory", "./bin/bkadmin", std::nullopt, {"./bin/tarnwel3.ini", "tarnwel3.ini"}},
      {"a separator at the end adds nothing", "bkadmin", "/a:", {"tarnwel3.ini", "/a/tarnwel3.ini"}},
      {"empty elements mean the current directory",
       "bkadmin",
       ":/a::/b/",
       {"tarnwel3.ini", "tarnwel3.ini", "/a/tarnwel3.ini", "tarnwel3.ini", "/b/tarnwel3.ini"}},
      {"empty PATH", "bkadmin", "", {"tarnwel3.ini"}},
      {"no PATH", "bkadmin", std::nullopt, {"tarnwel3.ini"}},
  };
  for (const auto& c : cases) {
    FaultyPlatform platform;
    platform.environment_override["PATH"] = c.path_variable;
    std::vector<std::string> tried;
    // The error matters: EIO would end the search at its first candidate and leave the list short.
    platform.open_error = ENOENT;  // none is there
    platform.fail_open = [&](const std::string& path) {
      tried.push_back(path);
      return true;
    };
    const UserFileSearch found = find_user_file(platform, c.program_name);
    EXPECT_EQ(found.path, std::nullopt) << c.label;
    EXPECT_EQ(tried, c.tried) << c.label;
  }
}

class FindUserFileIn : public ::testing::Test {
 protected:
  FindUserFileIn() {
    for (const char* d : {"a", "b", "c"}) std::filesystem::create_directory(dir_.file(d));
    // The bare name is tried before these, so a tarnwel3.ini in the working directory of the test
    // run would win over them.
    platform_.environment_override["PATH"] = dir_.file("a") + ":" + dir_.file("b") + ":" + dir_.file("c");
  }
  std::string candidate(const char* d) const { return dir_.file(d) + "/tarnwel3.ini"; }

  TempDir dir_;
  FaultyPlatform platform_;
};

TEST_F(FindUserFileIn, TheFirstUsableCandidateWinsAndIsTheRunsFirstOpen) {
  write_bytes(candidate("b"), {1});
  write_bytes(candidate("c"), {2});
  UserFileSearch found = find_user_file(platform_, "/nowhere/bkadmin");
  EXPECT_EQ(found.path, candidate("b"));
  // Fatal on failure, because the next line dereferences the opened file.
  ASSERT_TRUE(found.opened.is_open()) << "the search's open is handed on";
  EXPECT_EQ(found.opened.opened()->size, 1);
  EXPECT_EQ(found.read_error, 0);
}

// One that this account may not use is passed over and named; a drive
// that cannot answer for one ends the search there, since a file further
// on may be another installation's.
TEST_F(FindUserFileIn, APassedOverFileIsNamedAndAFailingDriveEndsTheSearch) {
  for (const char* d : {"a", "b", "c"}) write_bytes(candidate(d), {1});
  platform_.open_error = EACCES;
  platform_.fail_open = [&](const std::string& path) { return path == candidate("a"); };
  UserFileSearch found = find_user_file(platform_, "/nowhere/bkadmin");
  EXPECT_EQ(found.path, candidate("b"));
  EXPECT_EQ(found.passed_over, candidate("a"));

  // The hook still fails only a's candidate, so the error code alone turns a skip into a stop,
  // though b is readable.
  platform_.open_error = EIO;
  found = find_user_file(platform_, "/nowhere/bkadmin");
  EXPECT_EQ(found.path, std::nullopt);
  EXPECT_EQ(found.read_error, EIO);
  EXPECT_EQ(found.unread, candidate("a"));
  EXPECT_EQ(found.passed_over, "") << "no permissions hint for a drive that fails";
}

}  // namespace
}  // namespace bk::test
