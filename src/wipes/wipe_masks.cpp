// The mask effects: blinds, curtains, grids, dither, clock hand and the mask fade. Each turns
// the time into a level and the level into a mask; the composition is the base class's.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "common/tp_random.h"
#include "wipes/wipe_kinds.h"
#include "wipes/wipe_rows.h"

namespace mira {

namespace {

// Rounding of the distance formulas: halves to even, as every rounding of the player.
int64_t RoundHypot(double a, double b) { return int64_t(std::nearbyint(std::hypot(a, b))); }

}  // namespace

// ---- blinds --------------------------------------------------------------------------------

int64_t TWipeBlindH::Level() const {
  const int64_t p0 = std::max(Params[0], 2), p1 = std::max(Params[1], 1);
  return Scaled(p1 + 2 * p0 - 2);
}

uint8_t TWipeBlindH::Weight(int64_t level, int32_t i) const {
  const int64_t p0 = std::max(Params[0], 2);
  const int64_t start = Reverse ? 2 * (p0 - i - 1) : 2 * int64_t(i);
  return uint8_t(Ramp(level - start));
}

bool TWipeBlindH::UpdateMask() {
  const int64_t level = Level();
  if (level == level_) return false;
  level_ = level;
  const int32_t p0 = std::max(Params[0], 2);
  uint8_t* row = MaskRow(0);
  for (int32_t x = 0; x < W(); ++x) row[x] = Weight(level, x % p0);
  return true;
}

int32_t TWipeBlindV::MaskHeight() const { return std::min(std::max(Params[0], 2), H()); }

bool TWipeBlindV::UpdateMask() {
  const int64_t level = Level();
  if (level == level_) return false;
  level_ = level;
  const int32_t p0 = std::max(Params[0], 2);
  for (int32_t y = 0; y < Mask().Height(); ++y) std::memset(MaskRow(y), Weight(level, y % p0), size_t(W()));
  return true;
}

// ---- curtains ------------------------------------------------------------------------------

void TWipeOrderHMask::SetParam(int32_t index, int32_t value) { TCustomWipe::SetParam(index, std::max(value, 1)); }

bool TWipeOrderHMask::UpdateMask() {
  const int64_t p0 = std::max(Params[0], 1), p1 = std::max(Params[1], 1);
  const int64_t n = Length();
  const int64_t level = Scaled(((n + p0 - 1) / p0 + p0 - 2) * 16 + p1);
  if (level == level_) return false;
  level_ = level;
  weights_.resize(size_t(n));
  for (int64_t i = 0; i < n; ++i) {
    const int64_t x = Reverse ? n - i - 1 : i;
    weights_[size_t(i)] = uint8_t(Ramp(level - (x / p0 + x % p0) * 16));
  }
  Apply();
  return true;
}

void TWipeOrderHMask::Apply() { std::memcpy(MaskRow(0), weights_.data(), weights_.size()); }

void TWipeOrderVMask::Apply() {
  for (int32_t y = 0; y < H(); ++y) std::memset(MaskRow(y), weights_[size_t(y)], size_t(W()));
}

// ---- grids ---------------------------------------------------------------------------------

int64_t TWipeGrid::CellOrder(int64_t c, int64_t r, int64_t C, int64_t R) const {
  return Reverse ? RoundHypot(double(R - 1 - r), double(C - 1 - c)) : RoundHypot(double(r), double(c));
}

int64_t TWipeGrid::Span(int64_t C, int64_t R) const { return 4 * RoundHypot(double(R - 1), double(C - 1)); }

int32_t TWipeGridH::MaskHeight() const { return std::min(std::max(Params[0], 2), H()); }

int64_t TWipeGridH::CellOrder(int64_t c, int64_t, int64_t C, int64_t) const { return Reverse ? C - 1 - c : c; }

int64_t TWipeGridV::CellOrder(int64_t, int64_t r, int64_t, int64_t R) const { return Reverse ? R - 1 - r : r; }

bool TWipeGrid::UpdateMask() {
  const int64_t p0 = std::max(Params[0], 2), p1 = std::max(Params[1], 1);
  const int64_t C = (W() + p0 - 1) / p0, R = (H() + p0 - 1) / p0;
  const int64_t level = Scaled(p1 + Span(C, R) - 4);
  if (level == level_) return false;
  level_ = level;
  const int32_t rows = Mask().Height();
  for (int32_t y = 0; y < rows; ++y) std::memset(MaskRow(y), 0, size_t(W()));
  // Only the cells that reach into the mask's rows (one band for the grid by columns).
  const int64_t mask_cells = (rows + p0 - 1) / p0;
  for (int64_t r = 0; r < std::min(R, mask_cells); ++r)
    for (int64_t c = 0; c < C; ++c) {
      const int64_t h = 4 * CellOrder(c, r, C, R);
      if (level < h) continue;
      const uint8_t intensity = uint8_t(Ramp(level - h));
      // min(p0, p0 * (L - h) / p1), with the product taken only where it stays below p0 * p1.
      const int64_t side = level - h >= p1 ? p0 : p0 * (level - h) / p1;
      // The square's offset inside its cell rounds down: an odd remainder leaves the extra
      // pixel on the right and at the bottom.
      const int64_t off = (p0 - side) / 2;
      const int64_t x0 = c * p0 + off, y0 = r * p0 + off;
      const int64_t x1 = std::min<int64_t>(x0 + side, W()), y1 = std::min<int64_t>(y0 + side, rows);
      for (int64_t y = y0; y < y1; ++y)
        if (x1 > x0) std::memset(MaskRow(int32_t(y)) + x0, intensity, size_t(x1 - x0));
    }
  return true;
}

// ---- dither --------------------------------------------------------------------------------

TWipeDither::TWipeDither(TCustomDIBX* target, TCustomDIBX* from, TCustomDIBX* to) : TWipeMask(target, from, to) {
  TTpRandom random(12341);
  random.Reset(4096);
  order_.resize(4096);
  for (int32_t& position : order_) position = random.NextUnique();
}

bool TWipeDither::UpdateMask() {
  const int64_t n = Scaled(4096);
  if (n == level_) return false;
  int64_t from = level_;
  if (level_ < 0 || n < level_) {  // first build, or the time went back: start from nothing
    for (int32_t y = 0; y < Mask().Height(); ++y) std::memset(MaskRow(y), 0, size_t(W()));
    from = 0;
  }
  // Positions turn on in the order's sequence; each stands for its column in every tile across.
  for (int64_t k = from; k < n; ++k) {
    const int32_t position = order_[size_t(k)];
    uint8_t* row = MaskRow(position / 64);
    for (int32_t x = position % 64; x < W(); x += 64) row[x] = 255;
  }
  level_ = n;
  return true;
}

// ---- clock hand ----------------------------------------------------------------------------

namespace {

struct TPoint2 {
  double x, y;
};

// Sets the pixels of rows [top, bottom) x columns [left, right) whose centres lie in the
// triangle (a, b, c), edges included.
template <class RowOf>
void FillTriangle(const RowOf& row_of, TPoint2 a, TPoint2 b, TPoint2 c, int32_t left, int32_t top, int32_t right,
                  int32_t bottom) {
  const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (area == 0) return;
  const double sign = area > 0 ? 1 : -1;
  const TPoint2 from[3] = {a, b, c}, to[3] = {b, c, a};
  for (int32_t y = top; y < bottom; ++y) {
    const double py = y + 0.5;
    double lo = left + 0.5, hi = right - 0.5;
    for (int e = 0; e < 3 && lo <= hi; ++e) {
      // sign * cross(to - from, p - from) >= 0, a condition linear in the x of p.
      const double ex = to[e].x - from[e].x, ey = to[e].y - from[e].y;
      const double alpha = sign * (ex * (py - from[e].y) + ey * from[e].x), beta = -sign * ey;
      if (beta == 0) {
        if (alpha < 0) hi = lo - 1;
      } else if (beta > 0) {
        lo = std::max(lo, -alpha / beta);
      } else {
        hi = std::min(hi, -alpha / beta);
      }
    }
    if (lo > hi) continue;
    const int32_t x0 = int32_t(std::ceil(lo - 0.5)), x1 = int32_t(std::floor(hi - 0.5));
    if (x1 >= x0) std::memset(row_of(y) + x0, 255, size_t(x1 - x0 + 1));
  }
}

}  // namespace

bool TWipeClockhand::UpdateMask() {
  if (Elapsed == level_) return false;
  level_ = Elapsed;
  const int32_t w = W(), h = H(), hw = w / 2, hh = h / 2;
  for (int32_t y = 0; y < h; ++y) std::memset(MaskRow(y), 0, size_t(w));
  // The quarters clockwise from twelve o'clock: top right, bottom right, bottom left, top left.
  // A column or row through the centre belongs to the right (lower) half.
  const TRect quarters[4] = {Rect(hw, 0, w, hh), Rect(hw, hh, w, h), Rect(0, hh, hw, h), Rect(0, 0, hw, hh)};
  const int64_t passed = int64_t(Elapsed) * 4 / Duration;  // theta >= pi/2, pi, 3pi/2 in exact integers
  for (int64_t q = 0; q < passed; ++q) {
    const TRect& r = quarters[q];
    for (int32_t y = r.Top; y < r.Bottom; ++y) std::memset(MaskRow(y) + r.Left, 255, size_t(r.Width()));
  }
  if (passed < 4) {
    // The swept part of the current quarter: a triangle from the centre to two points on the
    // circle of radius hypot(W, H), at the quarter's start and at the hand's tip. Both lie
    // beyond every corner of the picture (the chord between them stays farther from the centre
    // than any corner), so a corner the hand has passed always lies inside the triangle.
    const double radius = std::hypot(double(w), double(h));
    const TPoint2 centre{w / 2.0, h / 2.0};
    const double start = double(passed) * std::numbers::pi / 2;
    const double theta = 2 * std::numbers::pi * T();
    const TPoint2 a{centre.x + radius * std::sin(start), centre.y - radius * std::cos(start)};
    const TPoint2 tip{centre.x + radius * std::sin(theta), centre.y - radius * std::cos(theta)};
    const TRect& r = quarters[passed];
    FillTriangle([this](int32_t y) { return MaskRow(y); }, centre, a, tip, r.Left, r.Top, r.Right, r.Bottom);
  }
  // Reverse turns the other way: the mirror image of the forward mask.
  if (Reverse)
    for (int32_t y = 0; y < h; ++y) std::reverse(MaskRow(y), MaskRow(y) + w);
  return true;
}

// ---- mask fade -----------------------------------------------------------------------------

void TWipeShadow::Prepare() {
  greys_ = LoadMaskGreys(MaskName, Reverse, W(), H());
  loaded_ = true;
}

bool TWipeShadow::UpdateMask() {
  if (!loaded_) Prepare();
  const int64_t k = Scaled(512);
  if (k == level_) return false;
  level_ = k;
  for (int32_t y = 0; y < H(); ++y) {
    if (greys_.empty()) std::memset(MaskRow(y), 255, size_t(W()));  // a mask picture without pixels: To at once
    else wipe_rows::FadeWeights(MaskRow(y), greys_.data() + size_t(y) * size_t(W()), k, W());
  }
  return true;
}

}  // namespace mira
