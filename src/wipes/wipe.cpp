// The common part of every effect: the step with its update rectangle, and the mask effects'
// composition of From and To through the mask.
#include "wipes/wipe.h"

#include <emmintrin.h>

#include <algorithm>

#include "graphics/surface_access.h"

namespace mira {

TCustomWipe::TCustomWipe(TCustomDIBX* target, TCustomDIBX* from, TCustomDIBX* to)
    : Target(target), From(from), To(to), width_(target->Width()), height_(target->Height()) {}

int32_t TCustomWipe::GetParam(int32_t index) const { return index == 0 || index == 1 ? Params[size_t(index)] : 0; }

void TCustomWipe::SetParam(int32_t index, int32_t value) {
  if (index == 0 || index == 1) Params[size_t(index)] = value;
}

bool TCustomWipe::Step() {
  UpdateRect = Target->GetClipRect();
  if (Duration < 1) Duration = 1;
  if (Elapsed >= Duration) return true;
  if (Elapsed < 0) Elapsed = 0;
  // The surfaces were recreated with another size or depth meanwhile (a display change): the
  // effect cannot read them safely any more, so it ends and the owner shows To.
  for (TCustomDIBX* s : {Target, From, To})
    if (s->Width() != width_ || s->Height() != height_ || s->BitCount() != 32) return true;
  area_ = Target->DrawableRect();
  if (area_.Empty()) return false;
  DrawStep();
  Target->AddClipRect(UpdateRect);
  return false;
}

void TCustomWipe::CopyFrom(TCustomDIBX* source) {
  if (area_ == Rect(0, 0, width_, height_)) Target->Assign(source);
  else Target->Draw(area_.Left, area_.Top, source, area_, false, false, false);
}

uint32_t TCustomWipe::Grey(int32_t v) const {
  v = std::clamp(v, 0, 255);
  return uint32_t(Target->ColorToPixel(v * 0x010101));
}

// ---- mask effects --------------------------------------------------------------------------

TWipeMask::TWipeMask(TCustomDIBX* target, TCustomDIBX* from, TCustomDIBX* to) : TCustomWipe(target, from, to) {}

void TWipeMask::SetParam(int32_t index, int32_t value) {
  if (index == 0) value = std::max(value, 2);
  if (index == 1) value = std::max(value, 1);
  TCustomWipe::SetParam(index, value);
}

void TWipeMask::SizeMask() {
  const int32_t rows = std::max(MaskHeight(), 1);
  if (mask_.Width() != W() || mask_.Height() != rows || mask_.BitCount() != 8) {
    mask_.SetSize(W(), rows, 8);
    level_ = -1;
  }
}

int32_t TWipeMask::Ramp(int64_t v) const {
  if (v < 0) return 0;
  return int32_t(std::min<int64_t>(255, v * 255 / std::max(Params[1], 1)));
}

namespace {

// One row: m = 0 takes From, m = 255 takes To, anything between blends
// (m * To + (255 - m) * From) >> 8 per channel. Four pixels at a time, the rest one by one,
// with the same arithmetic.
void ComposeRow(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint8_t* m, int n) {
  int i = 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 4 <= n; i += 4) {
    uint32_t mm;
    __builtin_memcpy(&mm, m + i, 4);
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
    if (mm == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), f);
      continue;
    }
    if (mm == 0xFFFFFFFFu) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), t);
      continue;
    }
    // Each pixel's weight spread over its four 16-bit channel lanes.
    __m128i w = _mm_cvtsi32_si128(int(mm));
    w = _mm_unpacklo_epi8(w, zero);   // 4 x 16-bit
    w = _mm_unpacklo_epi16(w, w);     // w0 w0 w1 w1 w2 w2 w3 w3
    const __m128i wlo = _mm_unpacklo_epi32(w, w);  // w0 x4, w1 x4
    const __m128i whi = _mm_unpackhi_epi32(w, w);  // w2 x4, w3 x4
    const __m128i flo = _mm_unpacklo_epi8(f, zero), fhi = _mm_unpackhi_epi8(f, zero);
    const __m128i tlo = _mm_unpacklo_epi8(t, zero), thi = _mm_unpackhi_epi8(t, zero);
    const __m128i blo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(tlo, wlo), _mm_mullo_epi16(flo, _mm_sub_epi16(c255, wlo))), 8);
    const __m128i bhi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(thi, whi), _mm_mullo_epi16(fhi, _mm_sub_epi16(c255, whi))), 8);
    const __m128i blend = _mm_and_si128(_mm_packus_epi16(blo, bhi), rgb);
    // Solid and clear weights take their picture unchanged.
    const __m128i m32 = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(mm)), zero), zero);
    const __m128i is0 = _mm_cmpeq_epi32(m32, zero);
    const __m128i is255 = _mm_cmpeq_epi32(m32, _mm_set1_epi32(255));
    __m128i out = _mm_or_si128(_mm_and_si128(is0, f), _mm_andnot_si128(is0, blend));
    out = _mm_or_si128(_mm_and_si128(is255, t), _mm_andnot_si128(is255, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
  }
  for (; i < n; ++i) {
    const uint32_t a = m[i];
    if (a == 0) d[i] = from[i];
    else if (a == 255) d[i] = to[i];
    else {
      const uint32_t na = 255 - a, s = to[i], b = from[i];
      d[i] = ((((s & 0xFF00FF) * a + (b & 0xFF00FF) * na) >> 8) & 0xFF00FF) |
             ((((s & 0xFF00) * a + (b & 0xFF00) * na) >> 8) & 0xFF00);
    }
  }
}

}  // namespace

void TWipeMask::DrawStep() {
  SizeMask();
  if (!UpdateMask()) return;
  const TRect& a = Area();
  detail::LockedRows d(Target), f(From), t(To), m(&mask_);
  if (!d || !f || !t || !m) return;
  const int32_t rows = mask_.Height();
  for (int32_t y = a.Top; y < a.Bottom; ++y)
    ComposeRow(d.Px32(a.Left, y), f.Px32(a.Left, y), t.Px32(a.Left, y), m.Px8(a.Left, y % rows), a.Width());
}

}  // namespace mira
