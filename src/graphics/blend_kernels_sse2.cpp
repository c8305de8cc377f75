// SSE2 row kernels: four pixels at a time, channels widened to 16-bit words, so each formula is
// evaluated exactly as the plain code does it; the last few pixels of a row go through the
// plain code.
#include <emmintrin.h>

#include <cstring>

#include "graphics/blend_kernels.h"
#include "graphics/blend_pixel.h"

namespace mira {
namespace {

inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// SSE2 has no byte blend, so the choice is built bit by bit from AND, ANDNOT and OR; with compare
// masks this makes it per pixel.
inline __m128i Select(__m128i take_a, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(take_a, a), _mm_andnot_si128(take_a, b));
}
inline __m128i Rgb() { return _mm_set1_epi32(int(pixel::kRGB)); }

// (w * s + (255 - w) * d) >> 8 on words; w holds one weight per word.
inline __m128i BlendWords(__m128i s, __m128i d, __m128i w) {
  const __m128i nw = _mm_sub_epi16(_mm_set1_epi16(255), w);
  // Channels and weights below 256 keep each product, and their sum, under 65536, so the word
  // arithmetic never wraps.
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, w), _mm_mullo_epi16(d, nw)), 8);
}

inline __m128i Blend(__m128i s, __m128i d, __m128i wlo, __m128i whi) {
  const __m128i z = _mm_setzero_si128();
  const __m128i lo = BlendWords(_mm_unpacklo_epi8(s, z), _mm_unpacklo_epi8(d, z), wlo);
  const __m128i hi = BlendWords(_mm_unpackhi_epi8(s, z), _mm_unpackhi_epi8(d, z), whi);
  // packus narrows the words back to bytes, and the AND drops every bit outside pixel::kRGB.
  return _mm_and_si128(_mm_packus_epi16(lo, hi), Rgb());
}

// d + ((w * s) >> 8), saturated per channel. (w * s) >> 8 is the high word of (s << 8) * w:
// unpacking s into the high bytes of the words saves the shifts.
inline __m128i Add(__m128i s, __m128i d, __m128i wlo, __m128i whi) {
  const __m128i z = _mm_setzero_si128();
  const __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(z, s), wlo);
  const __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(z, s), whi);
  // For s 255 and w 255, (65280 * 255) >> 16 = 254; adds_epu8 then caps the sum at 255.
  return _mm_and_si128(_mm_adds_epu8(d, _mm_packus_epi16(lo, hi)), Rgb());
}

// Four mask bytes as 32-bit lanes.
inline __m128i LoadMask4(const uint8_t* m) {
  int32_t v;
  // memcpy reads the four bytes without needing any alignment.
  std::memcpy(&v, m, 4);
  const __m128i z = _mm_setzero_si128();
  // Bytes widen to words and then to dwords, giving one mask value per pixel lane.
  return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), z), z);
}

// Spreads per-pixel weights (one per 32-bit lane) over the four words of each pixel.
inline void SpreadWeights(__m128i w32, __m128i& lo, __m128i& hi) {
  const __m128i pairs = _mm_or_si128(w32, _mm_slli_epi32(w32, 16));
  // lo gets the weights of pixels 0 and 1 and hi those of pixels 2 and 3, matching unpacklo_epi8
  // and unpackhi_epi8 in Blend.
  lo = _mm_unpacklo_epi32(pairs, pairs);
  hi = _mm_unpackhi_epi32(pairs, pairs);
}

inline __m128i MaskWeights(__m128i m32, __m128i alpha32, __m128i solid) {
  // mullo_epi16 multiplies the low words of each lane; for m 64 and alpha 255 the weight is 16320
  // >> 8 = 63.
  const __m128i scaled = _mm_srli_epi32(_mm_mullo_epi16(m32, alpha32), 8);
  return Select(solid, alpha32, scaled);
}

void CopyKey(uint32_t* d, const uint32_t* s, int n, uint32_t key) {
  const __m128i k = _mm_set1_epi32(int(key));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + i);
    // This reads the destination and stores all four pixels, writing key lanes back with their old
    // value.
    Store(d + i, Select(_mm_cmpeq_epi32(sv, k), Load(d + i), sv));
  }
  // Leftover pixels, up to three, or a whole row shorter than four, go through the plain kernel.
  PlainKernels().copy_key(d + i, s + i, n - i, key);
}

void Alpha(uint32_t* d, const uint32_t* s, int n, uint32_t a, bool keyed, uint32_t key) {
  const __m128i w = _mm_set1_epi16(short(a));
  const __m128i k = _mm_set1_epi32(int(key));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + i), dv = Load(d + i);
    __m128i skip = _mm_cmpeq_epi32(sv, dv);
    if (keyed) skip = _mm_or_si128(skip, _mm_cmpeq_epi32(sv, k));
    Store(d + i, Select(skip, dv, Blend(sv, dv, w, w)));
  }
  PlainKernels().alpha(d + i, s + i, n - i, a, keyed, key);
}

void Mask(uint32_t* d, const uint32_t* s, const uint8_t* m, int n) {
  const __m128i z = _mm_setzero_si128(), full = _mm_set1_epi32(255);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i m32 = LoadMask4(m + i);
    const __m128i sv = Load(s + i);
    const __m128i zero = _mm_cmpeq_epi32(m32, z), solid = _mm_cmpeq_epi32(m32, full);
    // 0xFFFF means all 16 bytes matched, so all four mask values are 0 and nothing is written.
    if (_mm_movemask_epi8(zero) == 0xFFFF) continue;
    // When all four are 255 the group is a straight copy, with no destination load.
    if (_mm_movemask_epi8(solid) == 0xFFFF) {
      Store(d + i, sv);
      continue;
    }
    const __m128i dv = Load(d + i);
    __m128i wlo, whi;
    SpreadWeights(m32, wlo, whi);
    const __m128i keep = _mm_or_si128(zero, _mm_cmpeq_epi32(sv, dv));
    // Solid lanes take the source. Zero lanes, and lanes already equal to the source, keep the
    // destination, since a blend at weight 0 would change it.
    Store(d + i, Select(solid, sv, Select(keep, dv, Blend(sv, dv, wlo, whi))));
  }
  PlainKernels().mask(d + i, s + i, m + i, n - i);
}

void AlphaMask(uint32_t* d, const uint32_t* s, const uint8_t* m, int n, uint32_t a) {
  const __m128i z = _mm_setzero_si128(), full = _mm_set1_epi32(255), a32 = _mm_set1_epi32(int(a));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i m32 = LoadMask4(m + i);
    const __m128i zero = _mm_cmpeq_epi32(m32, z);
    if (_mm_movemask_epi8(zero) == 0xFFFF) continue;
    const __m128i sv = Load(s + i), dv = Load(d + i);
    __m128i wlo, whi;
    // Weights are (m * alpha) >> 8, or alpha itself where m is 255.
    SpreadWeights(MaskWeights(m32, a32, _mm_cmpeq_epi32(m32, full)), wlo, whi);
    const __m128i keep = _mm_or_si128(zero, _mm_cmpeq_epi32(sv, dv));
    Store(d + i, Select(keep, dv, Blend(sv, dv, wlo, whi)));
  }
  PlainKernels().alpha_mask(d + i, s + i, m + i, n - i, a);
}

void AddKernel(uint32_t* d, const uint32_t* s, int n, uint32_t a, bool keyed, uint32_t key) {
  const __m128i w = _mm_set1_epi16(short(a));
  const __m128i k = _mm_set1_epi32(int(key));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + i), dv = Load(d + i);
    const __m128i sum = Add(sv, dv, w, w);
    // The key test is on the source pixel; where it matches, the loaded destination is stored
    // back.
    Store(d + i, keyed ? Select(_mm_cmpeq_epi32(sv, k), dv, sum) : sum);
  }
  PlainKernels().add(d + i, s + i, n - i, a, keyed, key);
}

void AddMask(uint32_t* d, const uint32_t* s, const uint8_t* m, int n, uint32_t a) {
  const __m128i z = _mm_setzero_si128(), full = _mm_set1_epi32(255), a32 = _mm_set1_epi32(int(a));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i m32 = LoadMask4(m + i);
    const __m128i zero = _mm_cmpeq_epi32(m32, z);
    if (_mm_movemask_epi8(zero) == 0xFFFF) continue;
    const __m128i sv = Load(s + i), dv = Load(d + i);
    __m128i wlo, whi;
    SpreadWeights(MaskWeights(m32, a32, _mm_cmpeq_epi32(m32, full)), wlo, whi);
    // Zero-mask lanes keep the loaded destination whole, including its bits outside kRGB.
    Store(d + i, Select(zero, dv, Add(sv, dv, wlo, whi)));
  }
  PlainKernels().add_mask(d + i, s + i, m + i, n - i, a);
}

void Fill(uint32_t* d, int n, uint32_t p) {
  const __m128i v = _mm_set1_epi32(int(p));
  int i = 0;
  for (; i + 4 <= n; i += 4) Store(d + i, v);
  // The tail of a fill is written in place, with no plain call.
  for (; i < n; ++i) d[i] = p;
}

void FillAlpha(uint32_t* d, int n, uint32_t p, uint32_t a) {
  const __m128i pv = _mm_set1_epi32(int(p)), w = _mm_set1_epi16(short(a));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i dv = Load(d + i);
    // Lanes already equal to p keep their value.
    Store(d + i, Select(_mm_cmpeq_epi32(dv, pv), dv, Blend(pv, dv, w, w)));
  }
  PlainKernels().fill_alpha(d + i, n - i, p, a);
}

void FillAdd(uint32_t* d, int n, uint32_t p) {
  const __m128i pv = _mm_set1_epi32(int(p & pixel::kRGB));
  int i = 0;
  for (; i + 4 <= n; i += 4) Store(d + i, _mm_and_si128(_mm_adds_epu8(Load(d + i), pv), Rgb()));
  PlainKernels().fill_add(d + i, n - i, p);
}

void FillSub(uint32_t* d, int n, uint32_t p) {
  const __m128i pv = _mm_set1_epi32(int(p));
  int i = 0;
  // subs_epu8 subtracts p's bytes from the destination's, stopping at 0 in each byte.
  for (; i + 4 <= n; i += 4) Store(d + i, _mm_and_si128(_mm_subs_epu8(Load(d + i), pv), Rgb()));
  PlainKernels().fill_sub(d + i, n - i, p);
}

}  // namespace

const BlendKernels& Sse2Kernels() {
  // The fields are listed in the order BlendKernels declares them.
  static const BlendKernels k{CopyKey, Alpha, Mask, AlphaMask, AddKernel, AddMask, Fill, FillAlpha, FillAdd, FillSub,
                              // SSE2 has no gather: the plain walk it is.
                              PlainKernels().gather_affine};
  return k;
}

}  // namespace mira
