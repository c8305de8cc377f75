// The effects that draw their step directly: fade, scrolls, white and black flashes, mosaic,
// the blinds that stretch one line (sudare), spotlight, and mask white / mask black.
#include <algorithm>
#include <cmath>

#include "graphics/blend_pixel.h"
#include "graphics/surface_access.h"
#include "wipes/wipe_kinds.h"
#include "wipes/wipe_rows.h"

namespace mira {

namespace {

// An offset from a script's parameter, held to where it still shows something of the picture:
// drawing there gives the same result, and no later sum can overflow.
int32_t Offset(double v, int32_t size) { return int32_t(std::clamp(std::nearbyint(v), -double(size), double(size))); }

}  // namespace

// ---- fade and scrolls ----------------------------------------------------------------------

// From with To drawn over it at alpha Elapsed * 256 / Duration, in one pass: where To lies the
// blend (a pixel of To equal to the one under it leaves it), elsewhere From.
void TWipeFade::DrawStep() {
  const uint32_t alpha = uint32_t(Scaled(256));
  if (alpha == 0) {
    CopyFrom(From);
    return;
  }
  // To slides in from (p0, p1) while it fades in; f is what is left of the way.
  const double f = Q();
  const int32_t ox = Offset(Params[0] * f, W()), oy = Offset(Params[1] * f, H());
  const TRect& a = Area();
  const int32_t x0 = std::clamp(ox, a.Left, a.Right), x1 = std::clamp(W() + ox, x0, a.Right);
  detail::LockedRows d(Target), fr(From), t(To);
  if (!d || !fr || !t) return;
  for (int32_t y = a.Top; y < a.Bottom; ++y) {
    uint32_t* out = d.Px32(0, y);
    const uint32_t* from = fr.Px32(0, y);
    const int32_t sy = y - oy;
    if (sy < 0 || sy >= H()) {
      std::copy(from + a.Left, from + a.Right, out + a.Left);
      continue;
    }
    std::copy(from + a.Left, from + x0, out + a.Left);
    wipe_rows::Blend(out + x0, from + x0, t.Px32(x0 - ox, sy), alpha, x1 - x0);
    std::copy(from + x1, from + a.Right, out + x1);
  }
}

void TWipeScrollH::DrawStep() {
  const int32_t a = int32_t(Scaled(W()));
  const TRect all = Rect(0, 0, W(), H());
  Target->Draw(Reverse ? a : -a, 0, From, all, false, false, false);
  Target->Draw(Reverse ? a - W() : W() - a, 0, To, all, false, false, false);
}

void TWipeScrollV::DrawStep() {
  const int32_t a = int32_t(Scaled(H()));
  const TRect all = Rect(0, 0, W(), H());
  Target->Draw(0, Reverse ? a : -a, From, all, false, false, false);
  Target->Draw(0, Reverse ? a - H() : H() - a, To, all, false, false, false);
}

// ---- flashes -------------------------------------------------------------------------------

void TWipeWhite::DrawStep() {
  const int32_t a = int32_t(Scaled(511));
  if (a <= 255) {
    CopyFrom(From);
    Tint(a);
  } else {
    CopyFrom(To);
    Tint(511 - a);
  }
}

void TWipeWhite::Tint(int32_t level) { Target->FillRectAdd(Area(), Grey(level)); }

void TWipeBlack::Tint(int32_t level) { Target->FillRectSub(Area(), Grey(level)); }

void TWipeFlash::DrawStep() {
  CopyFrom(To);
  Target->FillRectAdd(Area(), Grey(255 - int32_t(Scaled(255))));
}

// ---- mosaic --------------------------------------------------------------------------------

void TWipeMosaic::DrawStep() {
  if (work_.Width() != W() || work_.Height() != H() || work_.BitCount() != 32) work_.SetSize(W(), H(), 32);
  const int64_t u = Scaled(1023);
  // s in 1/256: the reduced picture's share of a quarter of the size; blocks of about 1024 / s
  // pixels grow to their largest at the middle and shrink back.
  const int64_t s = u <= 511 ? 263 - (u / 2) * 15 / 16 : (((u - 512) / 2) * 15) / 16 + 24;
  const int32_t w = int32_t(std::max<int64_t>(1, (W() / 4) * s / 256));
  const int32_t h = int32_t(std::max<int64_t>(1, (H() / 4) * s / 256));
  const TRect small = Rect(0, 0, w, h), all = Rect(0, 0, W(), H());
  if (u <= 767) work_.StretchDraw(small, From, all, false, false, false, 255);
  if (u >= 256 && u <= 511) work_.StretchDraw(small, To, all, false, false, false, int((u - 256) / 4));
  else if (u >= 512 && u <= 767) work_.StretchDraw(small, To, all, false, false, false, int((u - 256) / 2));
  else if (u >= 768) work_.StretchDraw(small, To, all, false, false, false, 255);
  Target->StretchDraw(all, &work_, small, false, false, false, 255);
}

// ---- sudare --------------------------------------------------------------------------------

namespace {

// The line stretched at this step along an axis of `size` lines, and the span of lines it covers
// (inclusive): the first half stretches From's line p over lines 0..p, the second To's line
// 2 * size - p - 1 the same way; Reverse works from the far end.
struct TSudareLine {
  bool newer;
  int32_t line, lo, hi;
};

TSudareLine SudareLine(int64_t p, int32_t size, bool reverse) {
  const bool newer = p >= size;
  if (newer) p = 2 * int64_t(size) - p - 1;
  const int32_t line = int32_t(reverse ? size - p - 1 : p);
  return {newer, line, reverse ? line : 0, reverse ? size - 1 : line};
}

}  // namespace

void TWipeSudareH::DrawStep() {
  const TSudareLine s = SudareLine(Scaled(2 * int64_t(W()) - 1), W(), Reverse);
  const TRect& a = Area();
  detail::LockedRows d(Target), src(s.newer ? To : From);
  if (!d || !src) return;
  const int32_t l = std::clamp(s.lo, a.Left, a.Right), r = std::clamp(s.hi + 1, l, a.Right);
  for (int32_t y = a.Top; y < a.Bottom; ++y) {
    uint32_t* out = d.Px32(0, y);
    const uint32_t* in = src.Px32(0, y);
    std::copy(in + a.Left, in + l, out + a.Left);
    std::fill(out + l, out + r, in[s.line]);
    std::copy(in + r, in + a.Right, out + r);
  }
}

void TWipeSudareV::DrawStep() {
  const TSudareLine s = SudareLine(Scaled(2 * int64_t(H()) - 1), H(), Reverse);
  const TRect& a = Area();
  detail::LockedRows d(Target), src(s.newer ? To : From);
  if (!d || !src) return;
  for (int32_t y = a.Top; y < a.Bottom; ++y) {
    const uint32_t* in = src.Px32(a.Left, y >= s.lo && y <= s.hi ? s.line : y);
    std::copy_n(in, a.Width(), d.Px32(a.Left, y));
  }
}

// ---- spotlight -----------------------------------------------------------------------------

TWipeSpot::TWipeSpot(TCustomDIBX* target, TCustomDIBX* from, TCustomDIBX* to) : TCustomWipe(target, from, to) {
  BuildDistances();
}

void TWipeSpot::SetReverse(bool value) {
  TCustomWipe::SetReverse(value);
  BuildDistances();
}

// Distances from the centre (W div 2, H div 2); Reverse counts them from the corners inwards.
void TWipeSpot::BuildDistances() {
  const int32_t cx = W() / 2, cy = H() / 2;
  const int32_t corner = int32_t(std::nearbyint(std::hypot(double(cy), double(cx))));
  total_ = corner + 512;
  distance_.resize(size_t(W()) * size_t(H()));
  for (int32_t y = 0; y < H(); ++y)
    for (int32_t x = 0; x < W(); ++x) {
      const int32_t n = int32_t(std::nearbyint(std::hypot(double(std::abs(y - cy)), double(std::abs(x - cx)))));
      distance_[size_t(y) * size_t(W()) + size_t(x)] = Reverse ? corner - n : n;
    }
}

void TWipeSpot::DrawStep() {
  const int32_t b = int32_t(Scaled(total_));
  const TRect& a = Area();
  detail::LockedRows d(Target), f(From), t(To);
  if (!d || !f || !t) return;
  for (int32_t y = a.Top; y < a.Bottom; ++y) {
    const int32_t* n = distance_.data() + size_t(y) * size_t(W());
    wipe_rows::Spot(d.Px32(0, y), f.Px32(0, y), t.Px32(0, y), n, b, a.Left, a.Right);
  }
}

// ---- mask white and mask black -------------------------------------------------------------

void TWipeShadowWhite::Prepare() {
  greys_ = LoadMaskGreys(MaskName, Reverse, W(), H());
  loaded_ = true;
}

void TWipeShadowWhite::DrawStep() {
  if (!loaded_) Prepare();
  if (greys_.empty()) {  // a mask picture without pixels: straight to the new picture
    CopyFrom(To);
    return;
  }
  const int64_t k = Scaled(768);
  const TRect& a = Area();
  detail::LockedRows d(Target), f(From), t(To);
  if (!d || !f || !t) return;
  for (int32_t y = a.Top; y < a.Bottom; ++y) {
    const uint8_t* g = greys_.data() + size_t(y) * size_t(W()) + a.Left;
    wipe_rows::FlashByGrey(d.Px32(a.Left, y), f.Px32(a.Left, y), t.Px32(a.Left, y), g, k, Darkens(), a.Width());
  }
}

}  // namespace mira
