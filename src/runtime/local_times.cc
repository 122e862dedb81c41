#include "runtime/local_times.h"

namespace bk {
namespace {

constexpr std::int64_t kQuarter = 900;
constexpr std::size_t kMostQuarters = 4096;  // then forgotten: memory stays small

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and
// back (the well-known era arithmetic).
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CalendarTime civil_from_seconds(std::int64_t local) {
  std::int64_t days = local / 86400, rest = local % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const auto day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const auto year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return CalendarTime{
      year, month, day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60)};
}

std::int64_t local_seconds(const CalendarTime& t) {
  return days_from_civil(t.year, t.month, t.day) * 86400 + std::int64_t{t.hour} * 3600 + std::int64_t{t.minute} * 60 +
         t.second;
}

}  // namespace

std::optional<CalendarTime> LocalTimes::at(std::int64_t seconds) {
  const std::int64_t quarter = seconds >= 0 ? seconds / kQuarter : (seconds - kQuarter + 1) / kQuarter;
  const std::int64_t start = quarter * kQuarter;
  if (quarter != last_quarter_) {
    auto found = quarters_.find(quarter);
    if (found == quarters_.end()) {
      if (quarters_.size() >= kMostQuarters) quarters_.clear();
      // One offset all through the quarter when its two ends are as far
      // apart on the local clock as they are in fact.
      const std::optional<CalendarTime> first = platform_.local_time(start);
      const std::optional<CalendarTime> last = platform_.local_time(start + kQuarter - 1);
      std::optional<CalendarTime> steady;
      if (first && last && local_seconds(*last) - local_seconds(*first) == kQuarter - 1) steady = first;
      found = quarters_.emplace(quarter, steady).first;
    }
    last_quarter_ = quarter;
    last_start_ = found->second;
  }
  if (!last_start_) return platform_.local_time(seconds);
  // The quarter's start moved on by less than 900 seconds: within its day
  // a matter of carrying seconds into minutes and hours.
  CalendarTime local = *last_start_;
  local.second += static_cast<int>(seconds - start);
  local.minute += local.second / 60;
  local.second %= 60;
  local.hour += local.minute / 60;
  local.minute %= 60;
  if (local.hour < 24) return local;
  return civil_from_seconds(local_seconds(*last_start_) + (seconds - start));
}

}  // namespace bk
