// AVX2 row kernels: the SSE2 kernels' arithmetic on eight pixels at a time. Every function carries
// its own target attribute, so the library still runs on processors without AVX2; these are only
// reached after the run-time check in blend_kernels.cpp.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "graphics/blend_kernels.h"
#include "graphics/blend_pixel.h"

// Applied to each function below, so the compiler may emit AVX2 instructions in those functions
// alone.
#define MIRA_AVX2 __attribute__((target("avx2")))

namespace mira {
namespace {

MIRA_AVX2 inline __m256i Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
MIRA_AVX2 inline void Store(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
// _mm256_blendv_epi8 takes a's byte wherever take_a's byte has its top bit set; the compare masks
// used here set all four bytes of a pixel, so the choice is made per pixel.
MIRA_AVX2 inline __m256i Select(__m256i take_a, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, take_a); }
MIRA_AVX2 inline __m256i Rgb() { return _mm256_set1_epi32(int(pixel::kRGB)); }
MIRA_AVX2 inline bool All(__m256i v) { return _mm256_movemask_epi8(v) == -1; }

// Each word holds one channel below 256, so s * w + d * (255 - w) is at most 65025 and fits an
// unsigned word; the logical shift then divides by 256. For s 200, d 100 and w 128: (25600 +
// 12700) >> 8 = 149.
MIRA_AVX2 inline __m256i BlendWords(__m256i s, __m256i d, __m256i w) {
  const __m256i nw = _mm256_sub_epi16(_mm256_set1_epi16(255), w);
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s, w), _mm256_mullo_epi16(d, nw)), 8);
}

// Unpack and pack work within 128-bit lanes, so the pixel order comes back unchanged.
MIRA_AVX2 inline __m256i Blend(__m256i s, __m256i d, __m256i wlo, __m256i whi) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i lo = BlendWords(_mm256_unpacklo_epi8(s, z), _mm256_unpacklo_epi8(d, z), wlo);
  const __m256i hi = BlendWords(_mm256_unpackhi_epi8(s, z), _mm256_unpackhi_epi8(d, z), whi);
  return _mm256_and_si256(_mm256_packus_epi16(lo, hi), Rgb());
}

// (w * s) >> 8 is the high word of (s << 8) * w: unpacking s into the high bytes of the words
// saves the shifts.
MIRA_AVX2 inline __m256i Add(__m256i s, __m256i d, __m256i wlo, __m256i whi) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i lo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(z, s), wlo);
  const __m256i hi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(z, s), whi);
  // For s 200 and w 128, (51200 * 128) >> 16 gives 100; the saturating byte add then caps each
  // channel at 255.
  return _mm256_and_si256(_mm256_adds_epu8(d, _mm256_packus_epi16(lo, hi)), Rgb());
}

MIRA_AVX2 inline __m256i LoadMask8(const uint8_t* m) {
  // Reads eight mask bytes and widens each to a 32-bit lane; the callers' i + 8 <= n check keeps
  // those bytes inside the row.
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m)));
}

MIRA_AVX2 inline void SpreadWeights(__m256i w32, __m256i& lo, __m256i& hi) {
  // pairs holds each lane's weight, which is below 256, in both words. Duplicating dwords 0 and 1
  // into lo, and 2 and 3 into hi, within each 128-bit lane gives four words per pixel in the order
  // that unpacklo_epi8 and unpackhi_epi8 lay out the pixels.
  const __m256i pairs = _mm256_or_si256(w32, _mm256_slli_epi32(w32, 16));
  lo = _mm256_unpacklo_epi32(pairs, pairs);
  hi = _mm256_unpackhi_epi32(pairs, pairs);
}

MIRA_AVX2 inline __m256i MaskWeights(__m256i m32, __m256i alpha32, __m256i solid) {
  // mullo_epi16 multiplies the low words; with m and alpha below 256 the product fits that word,
  // so the shift gives (m * alpha) >> 8, for example 100 for m 128 and alpha 200. Lanes where m is
  // 255 take alpha itself.
  return Select(solid, alpha32, _mm256_srli_epi32(_mm256_mullo_epi16(m32, alpha32), 8));
}

MIRA_AVX2 void CopyKey(uint32_t* d, const uint32_t* s, int n, uint32_t key) {
  const __m256i k = _mm256_set1_epi32(int(key)), ones = _mm256_set1_epi32(-1);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    // A masked store writes the other pixels without reading the destination first.
    const __m256i sv = Load(s + i);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), _mm256_xor_si256(_mm256_cmpeq_epi32(sv, k), ones), sv);
  }
  // The tail of fewer than eight pixels, or a whole row shorter than eight, goes through the plain
  // kernel.
  PlainKernels().copy_key(d + i, s + i, n - i, key);
}

MIRA_AVX2 void Alpha(uint32_t* d, const uint32_t* s, int n, uint32_t a, bool keyed, uint32_t key) {
  const __m256i w = _mm256_set1_epi16(short(a));
  const __m256i k = _mm256_set1_epi32(int(key));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = Load(s + i), dv = Load(d + i);
    __m256i skip = _mm256_cmpeq_epi32(sv, dv);
    if (keyed) skip = _mm256_or_si256(skip, _mm256_cmpeq_epi32(sv, k));
    // Skipped lanes store back the loaded destination, so each group is written with one store.
    Store(d + i, Select(skip, dv, Blend(sv, dv, w, w)));
  }
  PlainKernels().alpha(d + i, s + i, n - i, a, keyed, key);
}

MIRA_AVX2 void Mask(uint32_t* d, const uint32_t* s, const uint8_t* m, int n) {
  const __m256i z = _mm256_setzero_si256(), full = _mm256_set1_epi32(255);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i m32 = LoadMask8(m + i);
    const __m256i zero = _mm256_cmpeq_epi32(m32, z);
    // A group with no coverage is skipped without loading the source or the destination.
    if (All(zero)) continue;
    const __m256i sv = Load(s + i);
    const __m256i solid = _mm256_cmpeq_epi32(m32, full);
    // A group that is solid throughout is stored without reading the destination.
    if (All(solid)) {
      Store(d + i, sv);
      continue;
    }
    const __m256i dv = Load(d + i);
    __m256i wlo, whi;
    SpreadWeights(m32, wlo, whi);
    // Zero-mask lanes must be kept explicitly, because a blend at weight 0 turns a channel of 200
    // into (255 * 200) >> 8 = 199.
    const __m256i keep = _mm256_or_si256(zero, _mm256_cmpeq_epi32(sv, dv));
    Store(d + i, Select(solid, sv, Select(keep, dv, Blend(sv, dv, wlo, whi))));
  }
  PlainKernels().mask(d + i, s + i, m + i, n - i);
}

MIRA_AVX2 void AlphaMask(uint32_t* d, const uint32_t* s, const uint8_t* m, int n, uint32_t a) {
  const __m256i z = _mm256_setzero_si256(), full = _mm256_set1_epi32(255), a32 = _mm256_set1_epi32(int(a));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i m32 = LoadMask8(m + i);
    const __m256i zero = _mm256_cmpeq_epi32(m32, z);
    if (All(zero)) continue;
    const __m256i sv = Load(s + i), dv = Load(d + i);
    __m256i wlo, whi;
    // There is no solid shortcut here, since even at m 255 the weight is alpha and not a copy.
    SpreadWeights(MaskWeights(m32, a32, _mm256_cmpeq_epi32(m32, full)), wlo, whi);
    const __m256i keep = _mm256_or_si256(zero, _mm256_cmpeq_epi32(sv, dv));
    Store(d + i, Select(keep, dv, Blend(sv, dv, wlo, whi)));
  }
  PlainKernels().alpha_mask(d + i, s + i, m + i, n - i, a);
}

// Named AddKernel because Add is the vector helper above.
MIRA_AVX2 void AddKernel(uint32_t* d, const uint32_t* s, int n, uint32_t a, bool keyed, uint32_t key) {
  const __m256i w = _mm256_set1_epi16(short(a));
  const __m256i k = _mm256_set1_epi32(int(key));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = Load(s + i), dv = Load(d + i);
    const __m256i sum = Add(sv, dv, w, w);
    Store(d + i, keyed ? Select(_mm256_cmpeq_epi32(sv, k), dv, sum) : sum);
  }
  PlainKernels().add(d + i, s + i, n - i, a, keyed, key);
}

MIRA_AVX2 void AddMask(uint32_t* d, const uint32_t* s, const uint8_t* m, int n, uint32_t a) {
  const __m256i z = _mm256_setzero_si256(), full = _mm256_set1_epi32(255), a32 = _mm256_set1_epi32(int(a));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i m32 = LoadMask8(m + i);
    const __m256i zero = _mm256_cmpeq_epi32(m32, z);
    if (All(zero)) continue;
    const __m256i sv = Load(s + i), dv = Load(d + i);
    __m256i wlo, whi;
    SpreadWeights(MaskWeights(m32, a32, _mm256_cmpeq_epi32(m32, full)), wlo, whi);
    // Select keeps zero-mask lanes whole; Add would clear their bits outside pixel::kRGB even at
    // weight 0.
    Store(d + i, Select(zero, dv, Add(sv, dv, wlo, whi)));
  }
  PlainKernels().add_mask(d + i, s + i, m + i, n - i, a);
}

MIRA_AVX2 void Fill(uint32_t* d, int n, uint32_t p) {
  const __m256i v = _mm256_set1_epi32(int(p));
  int i = 0;
  for (; i + 8 <= n; i += 8) Store(d + i, v);
  // A constant store needs no plain fallback, so the tail is written directly.
  for (; i < n; ++i) d[i] = p;
}

MIRA_AVX2 void FillAlpha(uint32_t* d, int n, uint32_t p, uint32_t a) {
  const __m256i pv = _mm256_set1_epi32(int(p)), w = _mm256_set1_epi16(short(a));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i dv = Load(d + i);
    Store(d + i, Select(_mm256_cmpeq_epi32(dv, pv), dv, Blend(pv, dv, w, w)));
  }
  PlainKernels().fill_alpha(d + i, n - i, p, a);
}

MIRA_AVX2 void FillAdd(uint32_t* d, int n, uint32_t p) {
  // p is narrowed to kRGB before the saturating add; the plain tail receives p unchanged.
  const __m256i pv = _mm256_set1_epi32(int(p & pixel::kRGB));
  int i = 0;
  for (; i + 8 <= n; i += 8) Store(d + i, _mm256_and_si256(_mm256_adds_epu8(Load(d + i), pv), Rgb()));
  PlainKernels().fill_add(d + i, n - i, p);
}

MIRA_AVX2 void FillSub(uint32_t* d, int n, uint32_t p) {
  const __m256i pv = _mm256_set1_epi32(int(p));
  int i = 0;
  for (; i + 8 <= n; i += 8) Store(d + i, _mm256_and_si256(_mm256_subs_epu8(Load(d + i), pv), Rgb()));
  PlainKernels().fill_sub(d + i, n - i, p);
}

// Eight accumulators at a time in unsigned 32-bit lanes. A walk is linear, so when its first and
// last accumulators lie below 2^32 all of them do, and lane arithmetic that wraps modulo 2^32
// still lands on the exact values.
MIRA_AVX2 bool FitsLanes(int64_t start, int64_t step, int n) {
  // An n of 0 or less fails, which sends the whole row to the plain walk.
  return n > 0 && std::max(start, start + (n - 1) * step) < (int64_t(1) << 32);
}

MIRA_AVX2 void GatherAffine(uint32_t* out, int n, const uint8_t* src, ptrdiff_t pitch, const AffineWalk& w) {
  int i = 0;
  // The vector path needs a pitch in whole pixels that fits an int32, since the gather indexes in
  // 4-byte units, and every accumulator below 2^32. Otherwise i stays 0 and the plain walk handles
  // the whole row.
  if (pitch % 4 == 0 && pitch / 4 == int32_t(pitch / 4) && FitsLanes(w.sx, w.dx, n) && FitsLanes(w.sy, w.dy, n)) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Lane j starts at sx + j * dx, taken modulo 2^32 through the uint32_t casts.
    __m256i sx = _mm256_add_epi32(_mm256_set1_epi32(int32_t(uint32_t(w.sx))),
                                  _mm256_mullo_epi32(lanes, _mm256_set1_epi32(int32_t(uint32_t(w.dx)))));
    __m256i sy = _mm256_add_epi32(_mm256_set1_epi32(int32_t(uint32_t(w.sy))),
                                  _mm256_mullo_epi32(lanes, _mm256_set1_epi32(int32_t(uint32_t(w.dy)))));
    const __m256i step_x = _mm256_set1_epi32(int32_t(uint32_t(w.dx * 8)));
    const __m256i step_y = _mm256_set1_epi32(int32_t(uint32_t(w.dy * 8)));
    const __m256i base_x = _mm256_set1_epi32(w.base_x), sign_x = _mm256_set1_epi32(w.sign_x);
    const __m256i base_y = _mm256_set1_epi32(w.base_y), sign_y = _mm256_set1_epi32(w.sign_y);
    const __m256i row_pixels = _mm256_set1_epi32(int32_t(pitch / 4));
    const int* base = reinterpret_cast<const int*>(src);
    for (; i + 8 <= n; i += 8) {
      // The logical shift reads the lanes as unsigned. _mm256_sign_epi32 negates, zeroes or keeps
      // the column as sign_x is negative, zero or positive, which equals the plain multiply for
      // signs -1, 0 and 1.
      const __m256i x = _mm256_add_epi32(base_x, _mm256_sign_epi32(_mm256_srli_epi32(sx, 16), sign_x));
      const __m256i y = _mm256_add_epi32(base_y, _mm256_sign_epi32(_mm256_srli_epi32(sy, 16), sign_y));
      // The index is in pixels, y * (pitch / 4) + x, and the scale of 4 turns it into a byte
      // offset from src.
      Store(out + i, _mm256_i32gather_epi32(base, _mm256_add_epi32(_mm256_mullo_epi32(y, row_pixels), x), 4));
      sx = _mm256_add_epi32(sx, step_x);
      sy = _mm256_add_epi32(sy, step_y);
    }
  }
  AffineWalk rest = w;
  // The leftover walk starts i steps in, so the plain kernel continues exactly where the vectors
  // stopped.
  rest.sx += i * w.dx;
  rest.sy += i * w.dy;
  PlainKernels().gather_affine(out + i, n - i, src, pitch, rest);
}

}  // namespace

const BlendKernels& Avx2Kernels() {
  static const BlendKernels k{CopyKey, Alpha,     Mask,    AlphaMask, AddKernel,   AddMask,
                              Fill,    FillAlpha, FillAdd, FillSub,   GatherAffine};
  return k;
}

}  // namespace mira
