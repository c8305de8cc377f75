// Row kernels of the 32-bit surface: each works on n consecutive pixels of one destination row,
// reading a source row (already mirrored by the caller for flips) and, for masked drawing, the
// matching row of an 8-bit mask. Plain C++, SSE2 and AVX2 sets give identical results; the best
// one the processor supports is chosen once, on first use.
#pragma once
#include <cstddef>
#include <cstdint>

namespace mira {

// A walk through a 32-bit source in 16.16 fixed point, as rotation steps along a destination
// row: pixel i comes from column base_x + sign_x * ((sx + i * dx) >> 16) and the matching row;
// every accumulator of the walk is non-negative and inside the source.
struct AffineWalk {
  int64_t sx, sy, dx, dy;
  int32_t base_x, sign_x, base_y, sign_y;
};

struct BlendKernels {
  // Copies pixels that differ from key.
  void (*copy_key)(uint32_t* d, const uint32_t* s, int n, uint32_t key);
  // Constant-alpha blend; pixels equal to the destination (or, when keyed, to key) are skipped.
  void (*alpha)(uint32_t* d, const uint32_t* s, int n, uint32_t a, bool keyed, uint32_t key);
  // Mask 0 skips, 255 copies, other values blend with a = m unless source equals destination.
  void (*mask)(uint32_t* d, const uint32_t* s, const uint8_t* m, int n);
  // Blend with a = MaskWeight(m, alpha) where m != 0 and source differs from destination.
  void (*alpha_mask)(uint32_t* d, const uint32_t* s, const uint8_t* m, int n, uint32_t a);
  // Additive with strength a; key pixels skipped when keyed.
  void (*add)(uint32_t* d, const uint32_t* s, int n, uint32_t a, bool keyed, uint32_t key);
  // Additive with strength MaskWeight(m, alpha) where m != 0.
  void (*add_mask)(uint32_t* d, const uint32_t* s, const uint8_t* m, int n, uint32_t a);
  void (*fill)(uint32_t* d, int n, uint32_t pixel);
  // Blend of pixel over every destination pixel that differs from it.
  void (*fill_alpha)(uint32_t* d, int n, uint32_t pixel, uint32_t a);
  void (*fill_add)(uint32_t* d, int n, uint32_t pixel);
  void (*fill_sub)(uint32_t* d, int n, uint32_t pixel);
  // Gathers n source pixels along a walk; src is the address of pixel (0, 0), pitch in bytes.
  void (*gather_affine)(uint32_t* out, int n, const uint8_t* src, ptrdiff_t pitch, const AffineWalk& w);
};

enum class KernelLevel { Plain, Sse2, Avx2 };

const BlendKernels& PlainKernels();
const BlendKernels& Sse2Kernels();
const BlendKernels& Avx2Kernels();  // only to be used when the processor has AVX2

// The set that the surfaces use.
const BlendKernels& ActiveKernels();
KernelLevel BestKernelLevel();
// Lets tests and benchmarks pin a set; returns false (and changes nothing) when the processor
// lacks it.
bool SetKernelLevel(KernelLevel level);

}  // namespace mira
