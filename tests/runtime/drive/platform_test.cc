// The parts of the platform seam that the menus reach for: the local
// calendar time of a stamp, whole-file reads and the names of a directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <sys/stat.h>

#include "runtime/drive/file.h"
#include "runtime/drive/platform.h"
#include "support/faulty_platform.h"
#include "support/temp_dir.h"

namespace bk {
namespace {

TEST(LocalTime, ConvertsInTheTimeZoneOfTheProcess) {
  // The tests run with TZ=UTC.
  ASSERT_STREQ(std::getenv("TZ"), "UTC");
  Platform& platform = system_platform();
  EXPECT_EQ(platform.local_time(794567102), (CalendarTime{1995, 3, 7, 9, 5, 2}));
  EXPECT_EQ(platform.local_time(1009843199), (CalendarTime{2001, 12, 31, 23, 59, 59}));
  EXPECT_EQ(platform.local_time(0), (CalendarTime{1970, 1, 1, 0, 0, 0}));
}

TEST(LocalTime, TestPlatformIsFixedAndCanFail) {
  test::FaultyPlatform platform;
  EXPECT_EQ(platform.local_time(794567102), (CalendarTime{1995, 3, 7, 9, 5, 2}));
  platform.no_local_time = true;
  EXPECT_EQ(platform.local_time(794567102), std::nullopt);
}

TEST(ReadWholeFile, ReadsEveryByteOrNothing) {
  test::TempDir dir;
  std::vector<std::uint8_t> bytes(200'000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  test::write_bytes(dir.file("help"), bytes);
  test::FaultyPlatform platform;
  const std::optional<std::string> text = read_whole_file(platform, dir.file("help"));
  ASSERT_TRUE(text);
  EXPECT_EQ(std::vector<std::uint8_t>(text->begin(), text->end()), bytes);
  EXPECT_EQ(read_whole_file(platform, dir.file("missing")), std::nullopt);
  platform.fail_open = [](const std::string&) { return true; };
  EXPECT_EQ(read_whole_file(platform, dir.file("help")), std::nullopt);
}

TEST(ListDirectory, MatchingRegularFilesInByteOrder) {
  test::TempDir dir;
  // Alike in their first eight bytes or not, shorter than eight, in
  // capitals, with bytes above 0x7F: in the order of their bytes.
  std::vector<std::string> names = {"b.lib",
                                    "a.lib",
                                    "abcdefgh2.lib",
                                    "abcdefgh10.lib",
                                    "abcdefgh1.lib",
                                    "ABC.LIB",
                                    "\xC3\xA9t\xC3\xA9.lib",
                                    "abcdefg.lib",
                                    "abcdefgh.lib",
                                    "Z.lib",
                                    "zz.lib",
                                    "\x7F.lib"};
  for (int i = 0; i < 300; ++i) names.push_back("many" + std::to_string(i * 7919 % 1000) + ".lib");
  for (const std::string& name : names) test::write_bytes(dir.file(name), {});
  test::write_bytes(dir.file("other.txt"), {});
  ASSERT_EQ(::mkdir(dir.file("folder.lib").c_str(), 0700), 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(system_platform().list_directory(dir.path(), "*.lib"), names);
}

}  // namespace
}  // namespace bk
