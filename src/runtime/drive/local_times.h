// Local times of many instants (a listing of thousands of log-ins), each
// exactly what Platform::local_time gives, with the time zone consulted
// about once per quarter hour instead of once per instant.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "runtime/drive/platform.h"
#include "runtime/text/text_format.h"

namespace bk {

class LocalTimes {
 public:
  explicit LocalTimes(Platform& platform) : platform_(platform) {}

  std::optional<CalendarTime> at(std::int64_t seconds);
  // The same in ISO form, as put_iso_time writes it, at `at` (room for
  // kIsoTimeMaxSize bytes): the end of what was written, or nullptr when
  // the zone cannot tell. The date is made once per local day.
  char* put_iso(std::int64_t seconds, char* at);

 private:
  // The local clock at the start of a quarter hour that keeps one offset
  // all through it: as a calendar time and as seconds since 1970 on it.
  struct SteadyStart {
    CalendarTime time;
    std::int64_t local_seconds;
  };
  // Makes the quarter of `seconds` the last one, and says whether it is
  // steady: most often it is the last one already.
  bool enter_quarter(std::int64_t seconds) {
    if (seconds >= quarter_first_ && seconds < quarter_end_) return quarter_start_.has_value();
    return enter_other_quarter(seconds);
  }
  bool enter_other_quarter(std::int64_t seconds);
  // Makes the day holding local seconds `local` the one written last.
  void enter_day(std::int64_t local);

  // The local clock at `seconds`, asked of the zone; the last answer is
  // kept, as the end of one quarter is the start of the next.
  std::optional<CalendarTime> zone_time(std::int64_t seconds);

  Platform& platform_;
  // Quarter hours (UTC) seen before, each in the place its number gives
  // (the one there before it is forgotten): its start when it is steady,
  // nothing when the offset changes inside it or the zone cannot tell.
  struct Quarter {
    std::int64_t number = std::numeric_limits<std::int64_t>::min();  // none yet
    std::optional<SteadyStart> start;
  };
  std::array<Quarter, 1024> quarters_;
  std::optional<std::int64_t> zone_seconds_;
  std::optional<CalendarTime> zone_answer_;
  // The quarter asked for last, which is often the next one asked for:
  // its first second, and its start when steady.
  std::int64_t quarter_first_ = -1, quarter_end_ = -1;
  std::optional<SteadyStart> quarter_start_;
  // The local day written last by put_iso: its first local second and
  // its "2026-12-22T".
  std::int64_t day_first_ = 0, day_end_ = 0;
  std::array<char, 11> day_text_{};
};

}  // namespace bk
