// Arithmetic the procedural effects share: reals from scripts and films turned into screen
// integers without overflow, and the process's random numbers as the effects draw them.
#pragma once
#include <cstdint>

namespace mira {

// Round (halves to even) and Trunc of a real, held to the 32-bit range; NaN gives 0. Script
// parameters can be anything, and an out-of-range conversion would be undefined.
int32_t RoundToInt32(long double v);
int32_t TruncToInt32(long double v);

// Random(n): 0..n-1 from the process's generator (the script's Random), 0 when n < 1.
int32_t EffectRandom(int32_t n);
// Random: a real in [0, 1) from the same generator.
long double EffectRandomReal();

// The target frame interval of the main loop in ms (16 unless the shell says otherwise): the
// tick in which particles move.
int32_t EffectTick();
void SetEffectTick(int32_t ms);

}  // namespace mira
