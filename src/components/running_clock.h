// The player's running clock in ms (the sum of the counted frame times), which timers and fades
// measure against. The main window sets its source; without one the clock stands at 0.
#pragma once
#include <cstdint>
#include <functional>

namespace mira {

void SetRunningClock(std::function<uint32_t()> source);
uint32_t RunningClock();

}  // namespace mira
