/*
 * Row kernels for the wipes, working on 0x00RRGGBB pixels: mask composition, constant-alpha blend,
 * fade weights, flash by grey and spotlight. Compose and Blend first pass the row to their AVX2
 * forms when the active kernel set is the AVX2 one. Those forms return how many pixels they did,
 * and that count becomes the start index. Groups of four then go through SSE2, and the remaining
 * pixels go one by one with the same arithmetic. FadeWeights, FlashByGrey and Spot run SSE2 and
 * scalar code only.
 */
#include "wipes/wipe_rows.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "graphics/blend_kernels.h"
#include "wipes/wipe_rows_avx2.h"

namespace mira::wipe_rows {

namespace {

inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// The masks come from compare instructions, so each lane is all ones or all zeros; this picks a
// where `when` is set and b elsewhere.
inline __m128i Select(__m128i when, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(when, a), _mm_andnot_si128(when, b));
}

// (w * t + (255 - w) * f) >> 8 per channel of four pixels; w holds each pixel's weight in its
// four 16-bit lanes (low: pixels 0 and 1, high: pixels 2 and 3). The fourth byte comes out 0.
inline __m128i BlendLanes(__m128i f, __m128i t, __m128i wlo, __m128i whi) {
  const __m128i zero = _mm_setzero_si128(), c255 = _mm_set1_epi16(255);
  const __m128i flo = _mm_unpacklo_epi8(f, zero), fhi = _mm_unpackhi_epi8(f, zero);
  const __m128i tlo = _mm_unpacklo_epi8(t, zero), thi = _mm_unpackhi_epi8(t, zero);
  // No product overflows 16 bits: t·w + f·(255 − w) is at most 255·255 = 65025, and the shift is
  // logical.
  const __m128i lo =
      _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(tlo, wlo), _mm_mullo_epi16(flo, _mm_sub_epi16(c255, wlo))), 8);
  const __m128i hi =
      _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(thi, whi), _mm_mullo_epi16(fhi, _mm_sub_epi16(c255, whi))), 8);
  return _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
}

// Red and blue are blended in one multiply. Each sum is at most 65025, so it stays inside its own
// 16-bit field. The top byte comes out 0, as in BlendLanes. For example, t = 0xFF, f = 0, a = 128
// gives 32640 >> 8 = 127.
inline uint32_t BlendOne(uint32_t t, uint32_t f, uint32_t a) {
  const uint32_t na = 255 - a;
  return ((((t & 0xFF00FF) * a + (f & 0xFF00FF) * na) >> 8) & 0xFF00FF) |
         ((((t & 0xFF00) * a + (f & 0xFF00) * na) >> 8) & 0xFF00);
}

// The eight-pixel kernels serve whenever the surfaces use theirs (tests and benchmarks may pin
// a smaller set).
inline bool UseAvx2() { return &ActiveKernels() == &Avx2Kernels(); }

// For example, k = 300 and g = 100 gives 144. Past 255 the level counts back down from 511.
inline int64_t FlashLevel(int64_t k, uint32_t g) { return std::clamp<int64_t>(k + g - 256, 0, 511); }

}  // namespace

void Compose(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint8_t* m, int n) {
  const __m128i zero = _mm_setzero_si128();
  // The AVX2 form returns a multiple of eight, so the loops below pick up only what remains.
  int i = UseAvx2() ? ComposeAvx2(d, from, to, m, n) : 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t mm;
    // The four weights are read as one word. All zero means every pixel is From, and all 0xFF
    // means every pixel is To.
    std::memcpy(&mm, m + i, 4);
    if (mm == 0) {
      std::memcpy(d + i, from + i, 16);
      continue;
    }
    if (mm == 0xFFFFFFFFu) {
      std::memcpy(d + i, to + i, 16);
      continue;
    }
    const __m128i f = Load(from + i), t = Load(to + i);
    // Each weight widened to its pixel's 32 bits: 0 and 255 pick a picture whole.
    const __m128i m32 = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(mm)), zero), zero);
    const __m128i is0 = _mm_cmpeq_epi32(m32, zero), is255 = _mm_cmpeq_epi32(m32, _mm_set1_epi32(255));
    __m128i out;
    // A mask of 0xFFFF means every weight in the group is 0 or 255.
    if (_mm_movemask_epi8(_mm_or_si128(is0, is255)) == 0xFFFF) {
      out = Select(is255, t, f);  // a binary group: no blending
    } else {
      const __m128i w = _mm_or_si128(m32, _mm_slli_epi32(m32, 16));  // in both 16-bit lanes of its pixel
      // The unpacks repeat the weights of pixels 0–1 and 2–3 to match the 16-bit channels of
      // flo/fhi and thi.
      out = BlendLanes(f, t, _mm_unpacklo_epi32(w, w), _mm_unpackhi_epi32(w, w));
      // The exact pictures must be picked for weights 0 and 255, because the formula alone falls
      // short: t = 255 at m = 255 gives 65025 >> 8 = 254.
      out = Select(is0, f, Select(is255, t, out));
    }
    Store(d + i, out);
  }
  for (; i < n; ++i) d[i] = m[i] == 0 ? from[i] : m[i] == 255 ? to[i] : BlendOne(to[i], from[i], m[i]);
}

void Blend(uint32_t* d, const uint32_t* from, const uint32_t* to, uint32_t a, int n) {
  const __m128i w = _mm_set1_epi16(int16_t(a));
  int i = UseAvx2() ? BlendAvx2(d, from, to, a, n) : 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i f = Load(from + i), t = Load(to + i);
    // An equal pair is kept as it is, because the formula would darken it: 200 comes out as
    // 200·255 >> 8 = 199.
    Store(d + i, Select(_mm_cmpeq_epi32(f, t), f, BlendLanes(f, t, w, w)));
  }
  for (; i < n; ++i) d[i] = to[i] == from[i] ? from[i] : BlendOne(to[i], from[i], a);
}

void FadeWeights(uint8_t* m, const uint8_t* g, int64_t k, int n) {
  // k >= 256 raises every weight by k - 256 (held at 255), k < 256 lowers it by 256 - k (held
  // at 0): two saturating byte operations.
  const bool up = k >= 256;
  // The step is capped at 255. k = 0 then subtracts 255, giving 0 for every g, which is the same
  // as the clamp in the tail loop.
  const uint8_t by = uint8_t(std::min<int64_t>(up ? k - 256 : 256 - k, 255));
  const __m128i v = _mm_set1_epi8(char(by));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(m + i), up ? _mm_adds_epu8(x, v) : _mm_subs_epu8(x, v));
  }
  for (; i < n; ++i) m[i] = uint8_t(std::clamp<int64_t>(k + g[i] - 256, 0, 255));
}

void FlashByGrey(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint8_t* g, int64_t k, bool darken,
                 int n) {
  const __m128i zero = _mm_setzero_si128();
  // Clamping the shift keeps the sum inside 32 bits. g is only 0..255, so any shift beyond ±512
  // still clamps to 0 or 511.
  const __m128i shift = _mm_set1_epi32(int32_t(std::clamp<int64_t>(k - 256, -512, 512)));
  const __m128i c255 = _mm_set1_epi32(255), c511 = _mm_set1_epi32(511), rgb = _mm_set1_epi32(0x00FFFFFF);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    uint32_t gg;
    std::memcpy(&gg, g + i, 4);
    __m128i v = _mm_add_epi32(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(gg)), zero), zero), shift);
    // clamp(v, 0, 511) in 32-bit lanes.
    v = _mm_and_si128(v, _mm_cmpgt_epi32(v, zero));
    v = Select(_mm_cmpgt_epi32(v, c511), c511, v);
    // Above 255 the pixel takes To. For example, g = 100 and k = 500 give v = 344, so the level is
    // 167.
    const __m128i newer = _mm_cmpgt_epi32(v, c255);
    const __m128i level = Select(newer, _mm_sub_epi32(c511, v), v);
    // The level copied into the three colour bytes.
    const __m128i grey = _mm_or_si128(_mm_or_si128(level, _mm_slli_epi32(level, 8)), _mm_slli_epi32(level, 16));
    const __m128i src = Select(newer, Load(to + i), Load(from + i));
    // The saturating byte operations do the tail's per-channel clamp. The mask clears the top
    // byte, which the tail also leaves 0.
    Store(d + i, _mm_and_si128(darken ? _mm_subs_epu8(src, grey) : _mm_adds_epu8(src, grey), rgb));
  }
  for (; i < n; ++i) {
    const int64_t v = FlashLevel(k, g[i]);
    const uint32_t src = v > 255 ? to[i] : from[i], level = uint32_t(v > 255 ? 511 - v : v);
    uint32_t out = 0;
    for (int c = 0; c < 24; c += 8) {
      const int32_t ch = int32_t(src >> c & 255) + (darken ? -int32_t(level) : int32_t(level));
      out |= uint32_t(std::clamp(ch, 0, 255)) << c;
    }
    d[i] = out;
  }
}

void Spot(uint32_t* d, const uint32_t* from, const uint32_t* to, const int32_t* n, int32_t b, int from_x, int to_x) {
  const __m128i vb = _mm_set1_epi32(b), c256 = _mm_set1_epi32(256), c511 = _mm_set1_epi32(511);
  const __m128i minus1 = _mm_set1_epi32(-1), c512 = _mm_set1_epi32(512), rgb = _mm_set1_epi32(0x00FFFFFF);
  int x = from_x;
  for (; x + 4 <= to_x; x += 4) {
    // For example, n = 100 and b = 400 give 300, which is on To's side with grey 511 − 300 = 211.
    const __m128i lo = _mm_sub_epi32(vb, _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + x)));  // b - n
    const __m128i old = _mm_cmplt_epi32(lo, c256);
    const __m128i glow = _mm_and_si128(_mm_cmpgt_epi32(lo, minus1), _mm_cmplt_epi32(lo, c512));
    const __m128i src = Select(old, Load(from + x), Load(to + x));
    const __m128i v = _mm_and_si128(Select(old, lo, _mm_sub_epi32(c511, lo)), glow);
    const __m128i grey = _mm_or_si128(_mm_or_si128(v, _mm_slli_epi32(v, 8)), _mm_slli_epi32(v, 16));
    Store(d + x, Select(glow, _mm_and_si128(_mm_adds_epu8(src, grey), rgb), src));
  }
  for (; x < to_x; ++x) {
    const int32_t lo = b - n[x];
    const bool old = lo < 256;
    const uint32_t src = old ? from[x] : to[x];
    if (lo < 0 || lo >= 512) {
      d[x] = src;
      continue;
    }
    const int32_t v = old ? lo : 511 - lo;
    uint32_t out = 0;
    for (int c = 0; c < 24; c += 8) out |= uint32_t(std::min<int32_t>(255, int32_t(src >> c & 255) + v)) << c;
    d[x] = out;
  }
}

}  // namespace mira::wipe_rows
