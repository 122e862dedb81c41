// The local times of a listing, worked out once per quarter hour, must be
// exactly what the time zone gives for each instant: in zones with summer
// time, with half-hour and quarter-hour offsets, and with an offset of
// minutes and seconds that was given up one day in 1972.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "runtime/drive/local_times.h"

namespace bk {
namespace {

class ZoneTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    old_ = old == nullptr ? "" : old;
    ::setenv("TZ", GetParam(), 1);
    ::tzset();
  }
  void TearDown() override {
    ::setenv("TZ", old_.c_str(), 1);
    ::tzset();
  }
  std::string old_;
};

TEST_P(ZoneTest, EveryInstantIsWhatTheZoneSays) {
  Platform& platform = system_platform();
  LocalTimes times(platform), texts(platform);
  int checked = 0, differ = 0;
  auto check = [&](std::int64_t t) {
    ++checked;
    const std::optional<CalendarTime> expected = platform.local_time(t);
    if (times.at(t) != expected && differ++ < 5) ADD_FAILURE() << GetParam() << " at " << t;
    // The same in ISO form, from a second LocalTimes that keeps its own
    // quarters and days.
    char text[kIsoTimeMaxSize];
    char* const end = texts.put_iso(t, text);
    const std::string written = end == nullptr ? "unknown" : std::string(text, end);
    if (written != (expected ? iso_time(*expected) : "unknown") && differ++ < 5) {
      ADD_FAILURE() << GetParam() << " at " << t << ": " << written;
    }
  };
  // 1970 to 2038 a day and a bit apart: many quarters, far more than are kept.
  for (std::int64_t t = 0; t < 2'147'483'647; t += 86'413) check(t);
  // All of 2026 every ten minutes or so, through both changes of summer time.
  for (std::int64_t t = 1'767'225'600; t < 1'798'761'600; t += 599) check(t);
  // The first days of 1972 every minute, and back again out of order.
  for (std::int64_t t = 63'072'000; t < 63'936'000; t += 61) check(t);
  for (std::int64_t t = 63'936'000; t > 63'072'000; t -= 997) check(t);
  EXPECT_EQ(differ, 0) << "of " << checked;
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneTest,
                         ::testing::Values("UTC", "Europe/Berlin", "America/St_Johns", "Australia/Lord_Howe",
                                           "Asia/Kathmandu", "Africa/Monrovia"),
                         [](const ::testing::TestParamInfo<const char*>& zone) {
                           std::string name = zone.param;
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace bk
