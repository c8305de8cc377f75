// TCustomDIBX: size, clip rectangle and the geometry shared by all surfaces.
#include <cmath>

#include "graphics/dibx.h"

namespace mira {

void TCustomDIBX::SetSize(int Width, int Height, int /*BitCount*/) {
  width_ = Width;
  height_ = Height;
}

TRect TCustomDIBX::GetClipRect() const {
  // A zero Right means no clip has been set, so the whole surface is drawable.
  if (ClipRect.Right == 0) return Rect(0, 0, Width(), Height());
  return ClipRect;
}

// The result never reaches past the surface, whatever the clip holds.
TRect TCustomDIBX::DrawableRect() const { return Intersect(GetClipRect(), Rect(0, 0, Width(), Height())); }

// Grows the clip to the bounding box of the old clip and R, with R first cut to the surface.
// Pixels lying between the two rectangles become drawable too, and an R entirely outside the
// surface changes nothing.
void TCustomDIBX::AddClipRect(const TRect& R) {
  const TRect r = Intersect(R, Rect(0, 0, Width(), Height()));
  if (r.Empty()) return;
  if (ClipRect.Right == 0) {
    ClipRect = r;
    return;
  }
  ClipRect.Left = std::min(ClipRect.Left, r.Left);
  ClipRect.Top = std::min(ClipRect.Top, r.Top);
  ClipRect.Right = std::max(ClipRect.Right, r.Right);
  ClipRect.Bottom = std::max(ClipRect.Bottom, r.Bottom);
}

TRect TCustomDIBX::RotatedBounds(int CX, int CY, int PivotX, int PivotY, int Angle, const TRect& SrcRect, int ZoomX,
                                 int ZoomY, int SrcWidth, int SrcHeight, bool FlipH, bool FlipV) const {
  // In doubles: pivots and sizes come from scripts and may lie anywhere in the 32-bit range.
  const double px = FlipH ? double(SrcWidth) - PivotX - 1 : PivotX;
  const double py = FlipV ? double(SrcHeight) - PivotY - 1 : PivotY;
  // Angle counts 256 steps per turn, so 64 is a quarter turn; zooms are in 256ths.
  const double theta = Angle * 2.0 * M_PI / 256.0;
  const double c = std::cos(theta), s = std::sin(theta);
  const double zx = ZoomX / 256.0, zy = ZoomY / 256.0;
  // These are the corners of the zoomed source relative to the pivot, which a flip mirrors within
  // the source surface.
  const double u0 = -zx * px, u1 = zx * SrcRect.Width() - zx * px;
  const double v0 = -zy * py, v1 = zy * SrcRect.Height() - zy * py;
  double min_x = 1e300, min_y = 1e300, max_x = -1e300, max_y = -1e300;
  for (double u : {u0, u1}) {
    for (double v : {v0, v1}) {
      const double x = CX + u * c - v * s, y = CY + u * s + v * c;
      min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
  }
  // Values are truncated and clamped to ±1e9 so that huge results still convert to int. Adding 1
  // makes right and bottom exclusive.
  auto trunc = [](double v) { return int(std::clamp(std::trunc(v), -1e9, 1e9)); };
  return Rect(trunc(min_x), trunc(min_y), trunc(max_x + 1), trunc(max_y + 1));
}

}  // namespace mira
