// Pictures for the transition tests: From and To of random colours, a Target, and the pixel
// arithmetic the expected pictures are worked out with, written here from the formulas and not
// taken from the player's code.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "graphics/dibx.h"
#include "wipes/wipe.h"

namespace mira::test {

inline uint32_t Channel(uint32_t p, int c) { return p >> (8 * c) & 255; }

inline uint32_t FromChannels(const uint32_t c[3]) { return c[0] | c[1] << 8 | c[2] << 16; }

// (a * s + (255 - a) * d) >> 8 per channel.
inline uint32_t BlendOf(uint32_t s, uint32_t d, uint32_t a) {
  uint32_t c[3];
  for (int i = 0; i < 3; ++i) c[i] = (a * Channel(s, i) + (255 - a) * Channel(d, i)) >> 8;
  return FromChannels(c);
}

// Channels plus (minus) the grey v, held to 0..255.
inline uint32_t Lighten(uint32_t p, int64_t v) {
  uint32_t c[3];
  for (int i = 0; i < 3; ++i) c[i] = uint32_t(std::min<int64_t>(255, Channel(p, i) + v));
  return FromChannels(c);
}
inline uint32_t Darken(uint32_t p, int64_t v) {
  uint32_t c[3];
  for (int i = 0; i < 3; ++i) c[i] = uint32_t(std::max<int64_t>(0, int64_t(Channel(p, i)) - v));
  return FromChannels(c);
}

// Mask composition: 0 From, 255 To, else the blend of To over From.
inline uint32_t Composed(uint32_t m, uint32_t from, uint32_t to) {
  return m == 0 ? from : m == 255 ? to : BlendOf(to, from, m);
}

struct Pictures {
  int32_t w, h;
  TDIBX from, to, target;

  Pictures(int32_t width, int32_t height, uint32_t seed = 1) : w(width), h(height) {
    std::mt19937 rng(seed);
    for (TDIBX* s : {&from, &to, &target}) s->SetSize(w, h, 32);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        from.SetPixel(x, y, rng() & 0xFFFFFF);
        to.SetPixel(x, y, rng() & 0xFFFFFF);
        target.SetPixel(x, y, 0x123456);
      }
  }

  uint32_t F(int32_t x, int32_t y) const { return from.GetPixel(x, y); }
  uint32_t T(int32_t x, int32_t y) const { return to.GetPixel(x, y); }

  // The effect of code with Duration and Reverse set and params given (none: the defaults).
  std::unique_ptr<TCustomWipe> Make(int32_t code, int32_t duration, bool reverse = false, const int32_t* p0 = nullptr,
                                    const int32_t* p1 = nullptr, const std::string& mask = {}) {
    std::unique_ptr<TCustomWipe> wipe = CreateWipe(code, &target, &from, &to);
    if (!wipe) return wipe;
    wipe->Duration = duration;
    wipe->SetReverse(reverse);
    if (p0) wipe->SetParam(0, *p0);
    if (p1) wipe->SetParam(1, *p1);
    if (!mask.empty()) wipe->SetMaskName(mask);
    wipe->Prepare();
    return wipe;
  }

  // Target after one step at elapsed.
  void StepAt(TCustomWipe& wipe, int32_t elapsed) {
    target.ResetClipRect();
    wipe.Elapsed = elapsed;
    EXPECT_FALSE(wipe.Step());
  }

  // Whether Target equals expected(x, y) everywhere; names the first pixel that differs.
  ::testing::AssertionResult Matches(const std::function<uint32_t(int32_t, int32_t)>& expected) const {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t got = target.GetPixel(x, y) & 0xFFFFFF, want = expected(x, y) & 0xFFFFFF;
        if (got != want) {
          char buf[128];
          std::snprintf(buf, sizeof buf, "pixel (%d, %d) is %06X, expected %06X", x, y, got, want);
          return ::testing::AssertionFailure() << buf;
        }
      }
    return ::testing::AssertionSuccess();
  }

  // FNV-1a over Target's pixels, for golden pictures of the effects whose look is a convention.
  uint64_t Hash() const {
    uint64_t hash = 1469598103934665603ull;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t p = target.GetPixel(x, y) & 0xFFFFFF;
        for (int i = 0; i < 3; ++i) hash = (hash ^ Channel(p, i)) * 1099511628211ull;
      }
    return hash;
  }
};

}  // namespace mira::test
