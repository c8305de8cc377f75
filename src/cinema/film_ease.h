// How a film moves a value from its start to its end over a track: straight (mode 0), slowing
// down (1) or speeding up (any other mode), in whole numbers with halves rounded to even.
#pragma once
#include <cstdint>

namespace mira {

// n is the track's length in frames (one more when another track follows it), t the frame within
// the track; t = 0 gives from and t = n - 1 gives to.
int32_t FilmEase(uint8_t mode, int32_t from, int32_t to, int32_t n, int32_t t);
// The same for angles in degrees, except that the straight mode divides by n.
double FilmEaseReal(uint8_t mode, double from, double to, int32_t n, int32_t t);
// A stored real held to [lo, hi] (not-a-number: fallback) before it becomes a whole number.
double FilmClampReal(double v, double lo, double hi, double fallback);
// Rounds half to even and holds the result to the 32-bit range.
int32_t FilmRound(double v);

}  // namespace mira
