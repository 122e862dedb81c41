// The parts of the platform seam that the menus reach for: the local
// calendar time of a stamp and whole-file reads.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/file.h"
#include "runtime/platform.h"
#include "support/faulty_platform.h"
#include "support/temp_dir.h"

namespace bk {
namespace {

TEST(LocalTime, ConvertsInTheTimeZoneOfTheProcess) {
  // The tests run with TZ=UTC.
  ASSERT_STREQ(std::getenv("TZ"), "UTC");
  Platform& platform = system_platform();
  // Months count from 1, unlike tm_mon: the 3 is March. The next stamp is the last second of 2001,
  // where an offset of even one second would change the year.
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
  // As 7 is odd, i * 7 cut to a byte takes all 256 values before it repeats. The file thus holds
  // zeros and bytes above 0x7F, and a read that stopped at a zero would fail the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  test::write_bytes(dir.file("help"), bytes);
  test::FaultyPlatform platform;
  const std::optional<std::string> text = read_whole_file(platform, dir.file("help"));
  ASSERT_TRUE(text);
  EXPECT_EQ(std::vector<std::uint8_t>(text->begin(), text->end()), bytes);
  EXPECT_EQ(read_whole_file(platform, dir.file("missing")), std::nullopt);
  // From here each open fails, so the file read in full above must give nullopt and not an empty
  // text.
  platform.fail_open = [](const std::string&) { return true; };
  EXPECT_EQ(read_whole_file(platform, dir.file("help")), std::nullopt);
}

}  // namespace
}  // namespace bk
