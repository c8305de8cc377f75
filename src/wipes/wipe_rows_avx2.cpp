// The composition and the constant-alpha blend of the transitions on eight pixels at a time:
// the SSE2 kernels' arithmetic, lane for lane. Each function carries its own target attribute,
// and they are only called when the surfaces use their AVX2 kernels.
#include <immintrin.h>

#include <cstring>

#include "wipes/wipe_rows_avx2.h"

#define MIRA_AVX2 __attribute__((target("avx2")))

namespace mira::wipe_rows {

namespace {

MIRA_AVX2 inline __m256i Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
MIRA_AVX2 inline void Store(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
MIRA_AVX2 inline __m256i Select(__m256i when, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, when); }

// (w * t + (255 - w) * f) >> 8 per channel; wlo/whi hold the weights of the pixels that the low
// and high byte unpacking of each 128-bit lane brings out. The fourth byte comes out 0.
MIRA_AVX2 inline __m256i BlendLanes(__m256i f, __m256i t, __m256i wlo, __m256i whi) {
  const __m256i zero = _mm256_setzero_si256(), c255 = _mm256_set1_epi16(255);
  const __m256i flo = _mm256_unpacklo_epi8(f, zero), fhi = _mm256_unpackhi_epi8(f, zero);
  const __m256i tlo = _mm256_unpacklo_epi8(t, zero), thi = _mm256_unpackhi_epi8(t, zero);
  const __m256i lo = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(tlo, wlo), _mm256_mullo_epi16(flo, _mm256_sub_epi16(c255, wlo))), 8);
  const __m256i hi = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(thi, whi), _mm256_mullo_epi16(fhi, _mm256_sub_epi16(c255, whi))), 8);
  return _mm256_and_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(0x00FFFFFF));
}

}  // namespace

MIRA_AVX2 int ComposeAvx2(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint8_t* m, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t mm;
    std::memcpy(&mm, m + i, 8);
    if (mm == 0) {
      std::memcpy(d + i, from + i, 32);
      continue;
    }
    if (mm == ~uint64_t(0)) {
      std::memcpy(d + i, to + i, 32);
      continue;
    }
    const __m256i f = Load(from + i), t = Load(to + i);
    const __m256i m32 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + i)));
    const __m256i is0 = _mm256_cmpeq_epi32(m32, _mm256_setzero_si256());
    const __m256i is255 = _mm256_cmpeq_epi32(m32, _mm256_set1_epi32(255));
    __m256i out;
    if (_mm256_movemask_epi8(_mm256_or_si256(is0, is255)) == -1) {
      out = Select(is255, t, f);
    } else {
      const __m256i w = _mm256_or_si256(m32, _mm256_slli_epi32(m32, 16));
      out = BlendLanes(f, t, _mm256_unpacklo_epi32(w, w), _mm256_unpackhi_epi32(w, w));
      out = Select(is0, f, Select(is255, t, out));
    }
    Store(d + i, out);
  }
  return i;
}

MIRA_AVX2 int BlendAvx2(uint32_t* d, const uint32_t* from, const uint32_t* to, uint32_t a, int n) {
  const __m256i w = _mm256_set1_epi16(int16_t(a));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i f = Load(from + i), t = Load(to + i);
    Store(d + i, Select(_mm256_cmpeq_epi32(f, t), f, BlendLanes(f, t, w, w)));
  }
  return i;
}

}  // namespace mira::wipe_rows
