// The host's clocks as the expression engine needs them: the local calendar date and time, and
// the system millisecond counter.
#pragma once
#include <cstdint>

namespace mira::platform {

struct LocalDateTime {
  int32_t year, month, day;      // month 1..12, day 1..31
  int32_t week_day;              // 0 = Sunday .. 6 = Saturday
  int32_t hour, minute, second;  // 0..23, 0..59, 0..59 (60 never: a leap second reads as 59)
};

// The current local date and time (the host's time zone).
LocalDateTime NowLocal();

// Milliseconds of a steady system counter; wraps at 2^32 like the system timer it replaces.
uint32_t SystemTickCount();

}  // namespace mira::platform
