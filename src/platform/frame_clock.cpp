/*
 * Implements the system frame clock on SystemTickCount and nanosleep, and the UTC time of day used
 * as a seed.
 */
#include "platform/frame_clock.h"

#include <cerrno>
#include <ctime>

#include "platform/wall_clock.h"

namespace mira::platform {

uint32_t SystemFrameClock::Now() { return SystemTickCount(); }

void SystemFrameClock::Sleep(uint32_t ms) {
  timespec left{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  // nanosleep writes the unslept remainder back into left, so after a signal the loop sleeps only
  // the time still owed.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

uint32_t MillisecondsSinceMidnightUtc() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return uint32_t((now.tv_sec % 86400) * 1000 + now.tv_nsec / 1000000);
}

}  // namespace mira::platform
