/*
 * Provides the plain per-pixel row kernels, bundles them into the plain BlendKernels table, and
 * chooses which table the surfaces use. Active keeps one function-local pointer, set on first use
 * to the table of BestKernelLevel; ActiveKernels reads it, and SetKernelLevel replaces it after
 * checking that the processor supports the level. The SSE2 and AVX2 tables hand the pixels left
 * over at the end of a row to these plain kernels.
 */
#include "graphics/blend_kernels.h"

#include <cstring>

#include "graphics/blend_pixel.h"

namespace mira {
namespace plain {

void CopyKey(uint32_t* d, const uint32_t* s, int n, uint32_t key) {
  for (int i = 0; i < n; ++i)
    if (s[i] != key) d[i] = s[i];
}

void Alpha(uint32_t* d, const uint32_t* s, int n, uint32_t a, bool keyed, uint32_t key) {
  for (int i = 0; i < n; ++i) {
    const uint32_t sp = s[i];
    // A pixel equal to the destination is left exactly as it is instead of going through
    // pixel::Blend.
    if (sp == d[i] || (keyed && sp == key)) continue;
    d[i] = pixel::Blend(sp, d[i], a);
  }
}

void Mask(uint32_t* d, const uint32_t* s, const uint8_t* m, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t mv = m[i];
    if (mv == 0) continue;
    if (mv == 255) {
      d[i] = s[i];
    } else if (s[i] != d[i]) {
      d[i] = pixel::Blend(s[i], d[i], mv);
    }
  }
}

void AlphaMask(uint32_t* d, const uint32_t* s, const uint8_t* m, int n, uint32_t a) {
  for (int i = 0; i < n; ++i) {
    if (m[i] == 0 || s[i] == d[i]) continue;
    d[i] = pixel::Blend(s[i], d[i], pixel::MaskWeight(m[i], a));
  }
}

void Add(uint32_t* d, const uint32_t* s, int n, uint32_t a, bool keyed, uint32_t key) {
  for (int i = 0; i < n; ++i) {
    // Adding changes the destination even where it equals the source, so only key pixels are
    // skipped.
    if (keyed && s[i] == key) continue;
    d[i] = pixel::Add(s[i], d[i], a);
  }
}

void AddMask(uint32_t* d, const uint32_t* s, const uint8_t* m, int n, uint32_t a) {
  for (int i = 0; i < n; ++i) {
    if (m[i] == 0) continue;
    d[i] = pixel::Add(s[i], d[i], pixel::MaskWeight(m[i], a));
  }
}

void Fill(uint32_t* d, int n, uint32_t p) {
  for (int i = 0; i < n; ++i) d[i] = p;
}

void FillAlpha(uint32_t* d, int n, uint32_t p, uint32_t a) {
  for (int i = 0; i < n; ++i)
    if (d[i] != p) d[i] = pixel::Blend(p, d[i], a);
}

void FillAdd(uint32_t* d, int n, uint32_t p) {
  for (int i = 0; i < n; ++i) d[i] = pixel::AddSat(p, d[i]);
}

void FillSub(uint32_t* d, int n, uint32_t p) {
  for (int i = 0; i < n; ++i) d[i] = pixel::SubSat(p, d[i]);
}

void GatherAffine(uint32_t* out, int n, const uint8_t* src, ptrdiff_t pitch, const AffineWalk& w) {
  int64_t sx = w.sx, sy = w.sy;
  for (int i = 0; i < n; ++i, sx += w.dx, sy += w.dy) {
    // The integer part of each 16.16 accumulator is the step count from base. For sx 0x18000, dx
    // 0x8000, base_x 10 and sign_x -1, the columns are 9, 8, 8.
    const ptrdiff_t x = w.base_x + w.sign_x * ptrdiff_t(sx >> 16), y = w.base_y + w.sign_y * ptrdiff_t(sy >> 16);
    std::memcpy(out + i, src + y * pitch + x * 4, 4);
  }
}

}  // namespace plain

const BlendKernels& PlainKernels() {
  // The order must match the fields of BlendKernels.
  static const BlendKernels k{plain::CopyKey, plain::Alpha,   plain::Mask,        plain::AlphaMask,
                              plain::Add,     plain::AddMask, plain::Fill,        plain::FillAlpha,
                              plain::FillAdd, plain::FillSub, plain::GatherAffine};
  return k;
}

namespace {

bool Supported(KernelLevel level) {
  switch (level) {
    case KernelLevel::Plain:
    case KernelLevel::Sse2:  // part of every x86-64 processor
      return true;
    case KernelLevel::Avx2:
      return __builtin_cpu_supports("avx2");
  }
  // Reached only for values outside the enum.
  return false;
}

const BlendKernels& KernelsOf(KernelLevel level) {
  switch (level) {
    case KernelLevel::Avx2:
      return Avx2Kernels();
    case KernelLevel::Sse2:
      return Sse2Kernels();
    default:
      return PlainKernels();
  }
}

const BlendKernels*& Active() {
  // Set once, on the first call, to the best set; returning a reference lets SetKernelLevel
  // replace the pointer.
  static const BlendKernels* active = &KernelsOf(BestKernelLevel());
  return active;
}

}  // namespace

// Never returns Plain, because SSE2 is taken as always present.
KernelLevel BestKernelLevel() { return Supported(KernelLevel::Avx2) ? KernelLevel::Avx2 : KernelLevel::Sse2; }

const BlendKernels& ActiveKernels() { return *Active(); }

bool SetKernelLevel(KernelLevel level) {
  if (!Supported(level)) return false;
  Active() = &KernelsOf(level);
  return true;
}

}  // namespace mira
