// Rotation with zoom: every destination pixel of the rotated bounding box steps through the
// source in 16.16 fixed point (nearest neighbour). Along one destination row the pixels that
// land inside the source rectangle form one run, which is gathered and drawn by a row kernel.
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

struct RotateArgs {
  int CX, CY, ZoomX, ZoomY, PivotX, PivotY, Angle;
  bool FlipH, FlipV;
};

void RotateRows(TCustomDIBX* dst, const RotateArgs& a, TCustomDIBX* src, const TRect& SrcRect, TCustomDIBX* mask,
                const RowPainter& paint, const char* operation) {
  if (src == nullptr || a.ZoomX <= 0 || a.ZoomY <= 0 || SrcRect.Empty()) return;
  detail::Require32(dst, operation);
  detail::Require32(src, operation);
  if (mask) {
    detail::RequireBits(mask, 8, operation);
    if (!detail::InsideSurface(SrcRect, mask)) return;
  }
  const TRect bounds = dst->RotatedBounds(a.CX, a.CY, a.PivotX, a.PivotY, a.Angle, SrcRect, a.ZoomX, a.ZoomY,
                                          src->Width(), src->Height(), false, false);
  const TRect area = Intersect(bounds, dst->DrawableRect());
  if (area.Empty()) return;
  const TRect valid = Intersect(SrcRect, Rect(0, 0, src->Width(), src->Height()));
  if (valid.Empty()) return;
  const auto src_copy = detail::CopyIfAliased(src, dst);
  const auto mask_copy = detail::CopyIfAliased(mask, dst);

  const double theta = a.Angle * 2.0 * M_PI / 256.0;
  const double c = std::cos(theta), s = std::sin(theta);
  const double zx = a.ZoomX / 256.0, zy = a.ZoomY / 256.0;
  const int64_t col_dx = int64_t(c / zx * 65536.0), col_dy = int64_t(-s / zy * 65536.0);
  const int64_t row_dx = int64_t(s / zx * 65536.0), row_dy = int64_t(c / zy * 65536.0);
  int64_t row_sx = int64_t(a.PivotX) * 65536 + int64_t(area.Left - a.CX) * col_dx + int64_t(area.Top - a.CY) * row_dx;
  int64_t row_sy = int64_t(a.PivotY) * 65536 + int64_t(area.Left - a.CX) * col_dy + int64_t(area.Top - a.CY) * row_dy;

  // Source pixel of destination column i of the current row, or false when it is skipped.
  auto source_at = [&](int i, int& ix, int& iy) {
    const int64_t sx = row_sx + i * col_dx, sy = row_sy + i * col_dy;
    if (sx < 0 || sy < 0) return false;
    int64_t x = sx >> 16, y = sy >> 16;
    if (a.FlipH) x = SrcRect.Right - x - 1;
    if (a.FlipV) y = SrcRect.Bottom - y - 1;
    if (x < valid.Left || x >= valid.Right || y < valid.Top || y >= valid.Bottom) return false;
    ix = int(x), iy = int(y);
    return true;
  };

  LockedRows d(dst), sr(src), m(mask);
  if (!d || !sr || (mask && !m)) return;
  const int w = area.Width();
  thread_local std::vector<uint32_t> src_row;
  thread_local std::vector<uint8_t> mask_row;
  src_row.resize(size_t(w));
  mask_row.resize(size_t(w));
  for (int y = area.Top; y < area.Bottom; ++y, row_sx += row_dx, row_sy += row_dy) {
    int ix, iy, i0 = 0, i1 = w;
    while (i0 < i1 && !source_at(i0, ix, iy)) ++i0;
    while (i1 > i0 && !source_at(i1 - 1, ix, iy)) --i1;
    if (i0 >= i1) continue;
    const int n = i1 - i0;
    uint32_t* drow = d.Px32(area.Left + i0, y);
    uint32_t* out = paint.plain_copy() ? drow : src_row.data();
    for (int i = 0; i < n; ++i) {
      source_at(i0 + i, ix, iy);
      out[i] = *sr.Px32(ix, iy);
      if (mask) mask_row[size_t(i)] = *m.Px8(ix, iy);
    }
    if (!paint.plain_copy()) paint(drow, src_row.data(), mask_row.data(), n);
  }
}

}  // namespace

void TCustomDIBX::DrawRotate(int CX, int CY, int ZoomX, int ZoomY, TCustomDIBX* Source, const TRect& SrcRect,
                             int PivotX, int PivotY, int Angle, bool Transparent, bool FlipH, bool FlipV, int Alpha) {
  const int a = ClampAlpha(Alpha, 511);
  if (a == 0 || Source == nullptr) return;
  const RowPainter paint = RowPainter::ForAlpha511(a, KeyOf(Source, Transparent), false);
  RotateRows(this, {CX, CY, ZoomX, ZoomY, PivotX, PivotY, Angle, FlipH, FlipV}, Source, SrcRect, nullptr, paint,
             "DrawRotate");
}

void TCustomDIBX::DrawRotateMask(int CX, int CY, int ZoomX, int ZoomY, TCustomDIBX* Source, const TRect& SrcRect,
                                 int PivotX, int PivotY, int Angle, bool FlipH, bool FlipV, TCustomDIBX* Mask,
                                 int Alpha) {
  const int a = ClampAlpha(Alpha, 511);
  if (a == 0 || Source == nullptr || Mask == nullptr) return;
  const RowPainter paint = RowPainter::ForAlpha511(a, {}, true);
  RotateRows(this, {CX, CY, ZoomX, ZoomY, PivotX, PivotY, Angle, FlipH, FlipV}, Source, SrcRect, Mask, paint,
             "DrawRotateMask");
}

}  // namespace mira
