// Local times of many instants (a listing of thousands of log-ins), each
// exactly what Platform::local_time gives, with the time zone consulted
// about twice per quarter hour instead of once per instant.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "runtime/platform.h"

namespace bk {

class LocalTimes {
 public:
  explicit LocalTimes(Platform& platform) : platform_(platform) {}

  std::optional<CalendarTime> at(std::int64_t seconds);

 private:
  Platform& platform_;
  // For each quarter hour (UTC) seen so far: the local clock at its start,
  // when the zone keeps one offset all through it; nothing when the offset
  // changes inside it or the zone cannot tell.
  std::unordered_map<std::int64_t, std::optional<CalendarTime>> quarters_;
  // The quarter asked for last, which is often the next one asked for.
  std::int64_t last_quarter_ = -1;
  std::optional<CalendarTime> last_start_;
};

}  // namespace bk
