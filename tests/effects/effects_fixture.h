// The component test scene with the effect components registered, the script's random generator
// at a fixed seed (so that particles and fire come out the same on every run), and a hash of the
// shown picture for golden comparisons.
#pragma once
#include <cstdint>

#include "components/component_context.h"
#include "components/component_fixture.h"
#include "components/effect_math.h"
#include "components/effects_register.h"
#include "components/fire.h"
#include "components/particle.h"
#include "components/wave.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"

namespace mira::test {

class EffectsTest : public ComponentTest {
 public:
  static constexpr uint32_t kSeed = 20261213;

  EffectsTest() {
    RegisterEffectComponents();
    SetComponentSysFuncs(&sys);
    sys.RandSeed() = kSeed;
    SetEffectTick(16);
  }
  ~EffectsTest() override { SetComponentSysFuncs(nullptr); }

  TParamCollection vars;
  TSysFuncMan sys{vars};

  // An emitter over the whole screen that makes a particle every `interval` ms at (x, y) plus
  // up to the ranges, from a film's parameters (no expressions needed).
  TMiraParticle* Emitter(uint8_t law, long double p1, long double p2, long double p3, int32_t interval,
                         int32_t x = 32, int32_t y = 24, int32_t range_x = 0, int32_t range_y = 0) {
    auto* e = Make<TMiraParticle>("e");
    e->SetBounds(0, 0, kW, kH);
    e->SetIntProp(PR_PARTMOTION, law);
    e->SetRealProp(PR_PARAM1, p1);
    e->SetRealProp(PR_PARAM2, p2);
    e->SetRealProp(PR_PARAM3, p3);
    TMiraParticleParam& f = e->FilmParams();
    f.BaseX = x, f.BaseY = y, f.RangeX = range_x, f.RangeY = range_y, f.IntervalBase = interval;
    return e;
  }
};

// FNV-1a over a picture's pixels.
inline uint64_t Hash(const TPicture& p) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint32_t v : p.px)
    for (int i = 0; i < 4; ++i) h = (h ^ (v >> (8 * i) & 0xFF)) * 0x100000001b3ull;
  return h;
}

}  // namespace mira::test
