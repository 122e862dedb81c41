#include "runtime/drive/local_times.h"

#include <algorithm>
#include <cstring>

namespace bk {
namespace {

constexpr std::int64_t kQuarter = 900;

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

std::optional<CalendarTime> LocalTimes::zone_time(std::int64_t seconds) {
  if (seconds != zone_seconds_) {
    zone_seconds_ = seconds;
    zone_answer_ = platform_.local_time(seconds);
  }
  return zone_answer_;
}

bool LocalTimes::enter_other_quarter(std::int64_t seconds) {
  const std::int64_t number = seconds >= 0 ? seconds / kQuarter : (seconds - kQuarter + 1) / kQuarter;
  Quarter& quarter = quarters_[static_cast<std::size_t>(number) % quarters_.size()];
  if (quarter.number != number) {
    // One offset all through the quarter when its start and the start of
    // the next are as far apart on the local clock as they are in fact (a
    // change at the very start of the next one makes it unsteady too, and
    // its instants are asked for one by one).
    const std::int64_t start = number * kQuarter;
    const std::optional<CalendarTime> first = zone_time(start);
    const std::optional<CalendarTime> next = zone_time(start + kQuarter);
    quarter.number = number;
    quarter.start.reset();
    if (first && next && local_seconds(*next) - local_seconds(*first) == kQuarter) {
      quarter.start = SteadyStart{*first, local_seconds(*first)};
    }
  }
  quarter_first_ = number * kQuarter;
  quarter_end_ = quarter_first_ + kQuarter;
  quarter_start_ = quarter.start;
  return quarter_start_.has_value();
}

void LocalTimes::enter_day(std::int64_t local) {
  day_first_ = (local >= 0 ? local / 86400 : (local - 86399) / 86400) * 86400;
  day_end_ = day_first_ + 86400;
  char text[kIsoTimeMaxSize];
  put_iso_time(civil_from_seconds(day_first_), text);
  std::memcpy(day_text_.data(), text, day_text_.size());
}

std::optional<CalendarTime> LocalTimes::at(std::int64_t seconds) {
  if (!enter_quarter(seconds)) return platform_.local_time(seconds);
  // The quarter's start moved on by less than 900 seconds: within its day
  // a matter of carrying seconds into minutes and hours.
  const auto into = static_cast<int>(seconds - quarter_first_);
  CalendarTime local = quarter_start_->time;
  local.second += into;
  local.minute += local.second / 60;
  local.second %= 60;
  local.hour += local.minute / 60;
  local.minute %= 60;
  if (local.hour < 24) return local;
  return civil_from_seconds(quarter_start_->local_seconds + into);
}

char* LocalTimes::put_iso(std::int64_t seconds, char* at) {
  if (!enter_quarter(seconds)) {
    const std::optional<CalendarTime> local = platform_.local_time(seconds);
    return local ? put_iso_time(*local, at) : nullptr;
  }
  const std::int64_t local = quarter_start_->local_seconds + (seconds - quarter_first_);
  if (local < day_first_ || local >= day_end_) {
    // A year of more than four digits is written as put_iso_time writes it.
    const CalendarTime time = civil_from_seconds(local);
    if (time.year < 0 || time.year > 9999) return put_iso_time(time, at);
    enter_day(local);
  }
  const auto of_day = static_cast<int>(local - day_first_);
  const int minutes = of_day / 60;
  at = std::copy(day_text_.begin(), day_text_.end(), at);
  return put_clock_time(minutes / 60, minutes % 60, of_day % 60, at);
}

}  // namespace bk
