// Rotation with zoom: every destination pixel of the rotated bounding box steps through the
// source in 16.16 fixed point (nearest neighbour). Along one destination row the pixels that
// land inside the source rectangle form one run, which is gathered and drawn by a row kernel.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/dibx.h"
#include "graphics/row_painter.h"

namespace mira {

using detail::ClampAlpha;
using detail::KeyOf;
using detail::LockedRows;
using detail::RowPainter;

namespace {

// Placement of one rotated drawing: destination centre, 256-based zooms, source pivot, angle and
// mirroring.
struct RotateArgs {
  int CX, CY, ZoomX, ZoomY, PivotX, PivotY, Angle;
  bool FlipH, FlipV;
};

// Destination columns i in [0, n) whose accumulator start + i * step lies in [lo, hi); exact
// integer arithmetic, so the run agrees with stepping pixel by pixel.
void AccumulatorRun(int64_t start, int64_t step, int64_t lo, int64_t hi, int n, int& i0, int& i1) {
  // Division rounding toward negative infinity: -7 / 2 gives -4, where C++ division gives -3.
  auto floor_div = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
  int64_t first = 0, last = n;  // [first, last)
  // A zero step keeps every column on the same accumulator, so the run is either all n columns or
  // none.
  if (step == 0) {
    if (start < lo || start >= hi) last = 0;
  } else if (step > 0) {
    first = -floor_div(start - lo, step);  // ceil((lo - start) / step)
    last = -floor_div(start - hi, step);   // ceil((hi - start) / step)
  } else {
    // With a negative step the accumulator falls, so the run starts where it drops below hi and
    // ends where it drops below lo: start 10 << 16, step -65536, lo 0 and hi 5 << 16 give columns
    // 6..10.
    first = floor_div(start - hi, -step) + 1;
    last = floor_div(start - lo, -step) + 1;
  }
  // Clamping keeps the run inside [0, n) and never reversed.
  i0 = int(std::clamp<int64_t>(first, 0, n));
  i1 = int(std::clamp<int64_t>(last, i0, n));
}

void RotateRows(TCustomDIBX* dst, const RotateArgs& a, TCustomDIBX* src, const TRect& SrcRect, TCustomDIBX* mask,
                const RowPainter& paint, const char* operation) {
  // A null source, a non-positive zoom or an empty SrcRect draws nothing.
  if (src == nullptr || a.ZoomX <= 0 || a.ZoomY <= 0 || SrcRect.Empty()) return;
  detail::Require32(dst, operation);
  detail::Require32(src, operation);
  if (mask) {
    detail::RequireBits(mask, 8, operation);
    if (!detail::InsideSurface(SrcRect, mask)) return;
  }
  // Destination box of the rotated, zoomed source rectangle; mirroring is applied later, through
  // the accumulator bounds.
  const TRect bounds = dst->RotatedBounds(a.CX, a.CY, a.PivotX, a.PivotY, a.Angle, SrcRect, a.ZoomX, a.ZoomY,
                                          src->Width(), src->Height(), false, false);
  const TRect area = Intersect(bounds, dst->DrawableRect());
  if (area.Empty()) return;
  // Only this part of SrcRect has pixels to read; the rest of the box stays untouched.
  const TRect valid = Intersect(SrcRect, Rect(0, 0, src->Width(), src->Height()));
  if (valid.Empty()) return;
  const auto src_copy = detail::CopyIfAliased(src, dst);
  const auto mask_copy = detail::CopyIfAliased(mask, dst);

  // Angle counts 256ths of a turn, so 64 is a quarter turn.
  const double theta = a.Angle * 2.0 * M_PI / 256.0;
  const double c = std::cos(theta), s = std::sin(theta);
  const double zx = a.ZoomX / 256.0, zy = a.ZoomY / 256.0;
  // Inverse mapping: one destination column moves the source by cos/zoom and -sin/zoom in 16.16;
  // at zoom 512 and angle 0, col_dx is 32768.
  const int64_t col_dx = int64_t(c / zx * 65536.0), col_dy = int64_t(-s / zy * 65536.0);
  const int64_t row_dx = int64_t(s / zx * 65536.0), row_dy = int64_t(c / zy * 65536.0);
  // Accumulators for the area's top-left pixel, measured from the destination centre and starting
  // at the pivot.
  const int64_t left = int64_t(area.Left) - a.CX, top = int64_t(area.Top) - a.CY;
  int64_t row_sx = int64_t(a.PivotX) * 65536 + left * col_dx + top * row_dx;
  int64_t row_sy = int64_t(a.PivotY) * 65536 + left * col_dy + top * row_dy;

  // The accumulators' integer parts that land inside the visible source (after mirroring), and
  // never below zero: negative accumulators are skipped.
  const int64_t lo_x = a.FlipH ? SrcRect.Right - valid.Right : valid.Left;
  // With FlipH the accumulator counts from SrcRect's right edge: SrcRect 0..10 and valid 2..10
  // give the range 0..8, which maps back to source columns 9 down to 2.
  const int64_t hi_x = a.FlipH ? SrcRect.Right - valid.Left : valid.Right;
  const int64_t lo_y = a.FlipV ? SrcRect.Bottom - valid.Bottom : valid.Top;
  const int64_t hi_y = a.FlipV ? SrcRect.Bottom - valid.Top : valid.Bottom;
  // An empty or wholly negative range can hold no accumulator.
  if (hi_x <= 0 || hi_y <= 0) return;
  const int64_t acc_lo_x = std::max<int64_t>(lo_x, 0) << 16, acc_hi_x = hi_x << 16;
  const int64_t acc_lo_y = std::max<int64_t>(lo_y, 0) << 16, acc_hi_y = hi_y << 16;
  // Source column = base + sign * (accumulator >> 16), likewise rows.
  const int32_t base_x = a.FlipH ? SrcRect.Right - 1 : 0, sign_x = a.FlipH ? -1 : 1;
  const int32_t base_y = a.FlipV ? SrcRect.Bottom - 1 : 0, sign_y = a.FlipV ? -1 : 1;
  const BlendKernels& kernels = ActiveKernels();

  LockedRows d(dst), sr(src), m(mask);
  if (!d || !sr || (mask && !m)) return;
  // Base pointers and pitches let the kernel and the mask loop address any source row directly.
  const uint8_t* src_base = sr.Row(0);
  const ptrdiff_t src_pitch = src->Pitch();
  const uint8_t* mask_base = mask ? m.Row(0) : nullptr;
  const ptrdiff_t mask_pitch = mask ? mask->Pitch() : 0;
  const int w = area.Width();
  thread_local std::vector<uint32_t> src_row;
  thread_local std::vector<uint8_t> mask_row;
  src_row.resize(size_t(w));
  mask_row.resize(size_t(w));
  // Each destination row moves both accumulators by the per-row increments.
  for (int y = area.Top; y < area.Bottom; ++y, row_sx += row_dx, row_sy += row_dy) {
    int x0, x1, y0, y1;
    AccumulatorRun(row_sx, col_dx, acc_lo_x, acc_hi_x, w, x0, x1);
    AccumulatorRun(row_sy, col_dy, acc_lo_y, acc_hi_y, w, y0, y1);
    // Each run is a single interval, so their intersection is the one run where both coordinates
    // fall inside the source.
    const int i0 = std::max(x0, y0), i1 = std::min(x1, y1);
    if (i0 >= i1) continue;
    const int n = i1 - i0;
    uint32_t* drow = d.Px32(area.Left + i0, y);
    // A plain copy gathers straight into the destination row; other modes gather into a buffer
    // that paint then blends.
    uint32_t* out = paint.plain_copy() ? drow : src_row.data();
    // The walk begins at column i0 of this row.
    const AffineWalk walk{row_sx + i0 * col_dx, row_sy + i0 * col_dy, col_dx, col_dy, base_x, sign_x, base_y, sign_y};
    kernels.gather_affine(out, n, src_base, src_pitch, walk);
    if (mask_base) {
      int64_t sx = walk.sx, sy = walk.sy;
      for (int i = 0; i < n; ++i, sx += col_dx, sy += col_dy)
        mask_row[size_t(i)] = mask_base[(base_y + sign_y * (sy >> 16)) * mask_pitch + base_x + sign_x * (sx >> 16)];
    }
    if (!paint.plain_copy()) paint(drow, src_row.data(), mask_row.data(), n);
  }
}

}  // namespace

void TCustomDIBX::DrawRotate(int CX, int CY, int ZoomX, int ZoomY, TCustomDIBX* Source, const TRect& SrcRect,
                             int PivotX, int PivotY, int Angle, bool Transparent, bool FlipH, bool FlipV, int Alpha) {
  const int a = ClampAlpha(Alpha, 511);
  if (a == 0 || Source == nullptr) return;
  // The colour key comes from KeyOf(Source, Transparent); no mask.
  const RowPainter paint = RowPainter::ForAlpha511(a, KeyOf(Source, Transparent), false);
  RotateRows(this, {CX, CY, ZoomX, ZoomY, PivotX, PivotY, Angle, FlipH, FlipV}, Source, SrcRect, nullptr, paint,
             "DrawRotate");
}

void TCustomDIBX::DrawRotateMask(int CX, int CY, int ZoomX, int ZoomY, TCustomDIBX* Source, const TRect& SrcRect,
                                 int PivotX, int PivotY, int Angle, bool FlipH, bool FlipV, TCustomDIBX* Mask,
                                 int Alpha) {
  const int a = ClampAlpha(Alpha, 511);
  if (a == 0 || Source == nullptr || Mask == nullptr) return;
  // No colour key; the mask supplies the weights.
  const RowPainter paint = RowPainter::ForAlpha511(a, {}, true);
  RotateRows(this, {CX, CY, ZoomX, ZoomY, PivotX, PivotY, Angle, FlipH, FlipV}, Source, SrcRect, Mask, paint,
             "DrawRotateMask");
}

}  // namespace mira
