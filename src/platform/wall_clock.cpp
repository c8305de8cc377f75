/*
 * Reads the host clocks: NowLocal turns time() through localtime_r into 1-based calendar fields,
 * and SystemTickCount keeps the low 32 bits of monotonic milliseconds.
 */
#include "platform/wall_clock.h"

#include <ctime>

namespace mira::platform {

LocalDateTime NowLocal() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
          tm.tm_hour,        tm.tm_min,     tm.tm_sec > 59 ? 59 : tm.tm_sec};
}

uint32_t SystemTickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

}  // namespace mira::platform
