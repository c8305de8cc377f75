/*
 * Holds the clock source in a function-local static; RunningClock calls it and returns 0 while
 * none is set.
 */
#include "components/running_clock.h"

namespace mira {

namespace {

std::function<uint32_t()>& Source() {
  static std::function<uint32_t()> source;
  return source;
}

}  // namespace

void SetRunningClock(std::function<uint32_t()> source) { Source() = std::move(source); }
uint32_t RunningClock() { return Source() ? Source()() : 0; }

}  // namespace mira
