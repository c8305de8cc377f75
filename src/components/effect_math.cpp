#include "components/effect_math.h"

#include <cmath>

#include "components/component_context.h"
#include "expr/sys_func_man.h"

namespace mira {

namespace {

int32_t g_tick = 16;
// Used only while no system functions are set (tools and tests without a script runtime).
uint32_t g_spare_seed = 0;

uint32_t NextSeed() {
  if (TSysFuncMan* sys = ComponentSysFuncs()) {
    uint32_t& seed = sys->RandSeed();
    seed = seed * 134775813u + 1u;
    return seed;
  }
  g_spare_seed = g_spare_seed * 134775813u + 1u;
  return g_spare_seed;
}

long double Held(long double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0L) return 2147483647.0L;
  if (v <= -2147483648.0L) return -2147483648.0L;
  return v;
}

}  // namespace

// rint rounds halves to even in the default rounding mode, and compiles to one instruction.
int32_t RoundToInt32(long double v) { return int32_t(std::rint(Held(v))); }

int32_t TruncToInt32(long double v) { return int32_t(std::trunc(Held(v))); }

int32_t EffectRandom(int32_t n) {
  if (n < 1) return 0;
  return int32_t((uint64_t(uint32_t(n)) * NextSeed()) >> 32);
}

long double EffectRandomReal() { return (long double)NextSeed() / 4294967296.0L; }

int32_t EffectTick() { return g_tick; }

void SetEffectTick(int32_t ms) { g_tick = ms > 0 ? ms : 16; }

}  // namespace mira
