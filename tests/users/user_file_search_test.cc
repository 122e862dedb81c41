/*
 * Checks where the user file is looked for and in what order, using a platform that records each
 * path probed and accepts only the paths it is given. One test lets every candidate fail to expose
 * the whole sequence; the other makes some usable to show that the search stops at the first.
 */
#include "users/user_file_search.h"

#include <gtest/gtest.h>

#include "support/faulty_platform.h"

namespace bk {
namespace {

struct SearchCase {
  const char* label;
  const char* program_name;
  std::optional<std::string> path_variable;
  // Repeats are kept: in ":/a::/b/" the leading and the doubled colon each add another probe of
  // the current directory.
  std::vector<std::string> probes;  // candidates in the order they must be tried
};

TEST(FindUserFile, TriesProgramDirectoryCurrentDirectoryThenPath) {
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
    // Probes accumulate in the platform, so each case needs a new one.
    test::FaultyPlatform platform;
    platform.environment_override["PATH"] = c.path_variable;
    // An empty set makes no path usable, which forces the search through to its end.
    platform.read_write_paths.emplace();
    EXPECT_EQ(find_user_file(platform, c.program_name), std::nullopt) << c.label;
    EXPECT_EQ(platform.probed, c.probes) << c.label;
  }
}

TEST(FindUserFile, FirstUsableCandidateWins) {
  test::FaultyPlatform platform;
  platform.environment_override["PATH"] = "/a:/b:/c";
  platform.read_write_paths = {{"/b/tarnwel3.ini", "/c/tarnwel3.ini"}};
  EXPECT_EQ(find_user_file(platform, "/opt/bkadmin"), "/b/tarnwel3.ini");
  // The last probe is /b, so /c was never tried although it is usable too.
  EXPECT_EQ(platform.probed.back(), "/b/tarnwel3.ini");

  // Both are usable now, and the program's directory wins over the current one.
  platform.read_write_paths = {{"/opt/tarnwel3.ini", "tarnwel3.ini"}};
  EXPECT_EQ(find_user_file(platform, "/opt/bkadmin"), "/opt/tarnwel3.ini");
}

}  // namespace
}  // namespace bk
