// A moment as the local clock shows it.
#pragma once

namespace bk {

struct CalendarTime {
  int year = 0;   // e.g. 1995
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;   // 0 to 23
  int minute = 0;
  int second = 0;
  bool operator==(const CalendarTime&) const = default;
};

}  // namespace bk
