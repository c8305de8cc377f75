// Shared helpers of the surface tests: random pictures, a reference model of the per-channel
// formulas written from their definitions (one channel mask at a time), and kernel selection.
#pragma once
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/blend_kernels.h"
#include "graphics/dibx.h"

namespace mira::test {

inline std::unique_ptr<TDIBX> MakeSurface(int w, int h, int bits = 32) {
  auto s = std::make_unique<TDIBX>();
  s->SetSize(w, h, bits);
  return s;
}

inline std::vector<uint32_t> Pixels(TCustomDIBX& s) {
  std::vector<uint32_t> out;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) out.push_back(s.GetPixel(x, y));
  return out;
}

inline void SetPixels(TCustomDIBX& s, const std::vector<uint32_t>& px) {
  size_t i = 0;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) s.SetPixel(x, y, px[i++]);
}

// Pixels drawn from a few shared colours half of the time, so that source == destination and
// key matches happen often; the rest random colours.
inline void FillRandom(TCustomDIBX& s, std::mt19937& rng, uint32_t key) {
  const uint32_t shared[] = {key, 0x000000, 0xFFFFFF, 0x123456};
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) s.SetPixel(x, y, rng() % 2 ? shared[rng() % 4] : rng() & 0xFFFFFF);
}

// Mask values in runs of 0, 255 and random values, so that the all-clear and all-solid
// shortcuts of the vector kernels are taken as well as the mixed case.
inline void FillRandomMask(TCustomDIBX& m, std::mt19937& rng) {
  for (int y = 0; y < m.Height(); ++y) {
    for (int x = 0; x < m.Width();) {
      const int kind = int(rng() % 3), run = 1 + int(rng() % 12);
      for (int i = 0; i < run && x < m.Width(); ++i, ++x)
        m.SetPixel(x, y, kind == 0 ? 0 : kind == 1 ? 255 : rng() % 256);
    }
  }
}

constexpr uint32_t kChannels[3] = {0xFF0000, 0x00FF00, 0x0000FF};

// ((a * ch(src) + (255 - a) * ch(dst)) >> 8) AND k.
inline uint32_t RefBlend(uint32_t s, uint32_t d, uint32_t a) {
  uint32_t out = 0;
  for (uint32_t k : kChannels) out |= uint32_t((uint64_t(a) * (s & k) + uint64_t(255 - a) * (d & k)) >> 8) & k;
  return out;
}

// min(k, ch(dst) + ((a * ch(src)) >> 8) AND k).
inline uint32_t RefAdd(uint32_t s, uint32_t d, uint32_t a) {
  uint32_t out = 0;
  for (uint32_t k : kChannels) {
    const uint64_t v = (d & k) + ((uint64_t(a) * (s & k) >> 8) & k);
    out |= uint32_t(std::min<uint64_t>(k, v));
  }
  return out;
}

inline uint32_t RefWeight(uint32_t m, uint32_t alpha) { return m == 255 ? alpha : (m * alpha) >> 8; }

inline std::vector<KernelLevel> AvailableLevels() {
  std::vector<KernelLevel> levels{KernelLevel::Plain, KernelLevel::Sse2};
  if (BestKernelLevel() == KernelLevel::Avx2) levels.push_back(KernelLevel::Avx2);
  return levels;
}

inline std::string LevelName(KernelLevel l) {
  return l == KernelLevel::Plain ? "plain" : l == KernelLevel::Sse2 ? "sse2" : "avx2";
}

// Pins a kernel set for one scope.
class KernelScope {
 public:
  explicit KernelScope(KernelLevel l) { SetKernelLevel(l); }
  ~KernelScope() { SetKernelLevel(BestKernelLevel()); }
};

}  // namespace mira::test
