/*
 * Rounding and clamping helpers for film values, and the three easing curves that move a value
 * between a track's start and end.
 */
#include "cinema/film_ease.h"

#include <algorithm>
#include <cmath>

namespace mira {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

int32_t FilmRound(double v) {
  // Infinities and not-a-number give 0; nearbyint follows the default rounding mode, so 2.5 gives
  // 2 and 3.5 gives 4.
  if (!std::isfinite(v)) return 0;
  return int32_t(std::clamp(std::nearbyint(v), double(INT32_MIN), double(INT32_MAX)));
}

double FilmClampReal(double v, double lo, double hi, double fallback) {
  if (std::isnan(v)) return fallback;
  return std::clamp(v, lo, hi);
}

int32_t FilmEase(uint8_t mode, int32_t from, int32_t to, int32_t n, int32_t t) {
  if (t <= 0) return from;
  if (t >= n - 1) return to;
  // The span is taken in 64 bits so that INT32_MIN to INT32_MAX does not overflow; with from 0, to
  // 10, n 5 and t 2, mode 0 gives 5.
  const int64_t span = int64_t(to) - from;
  if (mode == 0) return int32_t(std::clamp<int64_t>(from + int64_t(t) * span / (n - 1), INT32_MIN, INT32_MAX));
  if (mode == 1)
    return int32_t(std::clamp<int64_t>(to - int64_t(FilmRound(double(span) * std::sin((n - t - 1) * kPi / (2.0 * n)))),
                                       INT32_MIN, INT32_MAX));
  return int32_t(
      std::clamp<int64_t>(from + int64_t(FilmRound(std::sin(t * kPi / (2.0 * n)) * double(span))), INT32_MIN, INT32_MAX));
}

double FilmEaseReal(uint8_t mode, double from, double to, int32_t n, int32_t t) {
  if (t <= 0) return from;
  if (t >= n - 1) return to;
  if (mode == 0) return from + t * (to - from) / n;
  if (mode == 1) return to - (to - from) * std::sin((n - t - 1) * kPi / (2.0 * n));
  return from + std::sin(t * kPi / (2.0 * n)) * (to - from);
}

}  // namespace mira
