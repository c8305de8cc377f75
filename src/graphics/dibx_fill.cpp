// Fills and frames.
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

#include "graphics/blend_kernels.h"
#include "graphics/dibx.h"
#include "graphics/surface_access.h"

namespace mira {

using detail::LockedRows;

// Passes the whole surface; FillRect clips it to DrawableRect, so only the drawable part is
// written.
void TCustomDIBX::Fill(uint32_t Pixel) { FillRect(Rect(0, 0, Width(), Height()), Pixel); }

void TCustomDIBX::FillRect(const TRect& R, uint32_t Pixel) {
  // Clipping first means every branch below can index rows and columns of r without further bounds
  // checks.
  const TRect r = Intersect(R, DrawableRect());
  if (r.Empty()) return;
  LockedRows d(this);
  if (!d) return;
  const int n = r.Width();
  const int bits = BitCount();
  const auto fill = ActiveKernels().fill;  // looked up once per rectangle, not per row
  for (int y = r.Top; y < r.Bottom; ++y) {
    uint8_t* row = d.Row(y);
    switch (bits) {
      case 32:
        // The kernel receives the first clipped pixel of the row and the clipped width n.
        fill(d.Px32(r.Left, y), n, Pixel);
        break;
      case 8:
        // One byte per pixel: only the low byte of Pixel is written.
        std::memset(row + r.Left, int(Pixel & 0xFF), size_t(n));
        break;
      case 15:
      case 16:
        // Two bytes per pixel, low byte first: Pixel 0x1234 writes 0x34 then 0x12, and bits above
        // 16 are ignored.
        for (int x = r.Left; x < r.Right; ++x) row[2 * x] = uint8_t(Pixel), row[2 * x + 1] = uint8_t(Pixel >> 8);
        break;
      case 24:
        // Three bytes per pixel, low byte first: Pixel 0x00AABBCC writes CC, BB, AA, and the top
        // byte is dropped.
        for (int x = r.Left; x < r.Right; ++x)
          row[3 * x] = uint8_t(Pixel), row[3 * x + 1] = uint8_t(Pixel >> 8), row[3 * x + 2] = uint8_t(Pixel >> 16);
        break;
      default:
        // Any other depth falls back to SetPixel, one pixel at a time.
        for (int x = r.Left; x < r.Right; ++x) SetPixel(x, y, Pixel);
    }
  }
}

namespace {

// Runs a 32-bit fill kernel over the clipped rectangle.
template <class Fn>
void FillRows32(TCustomDIBX* s, const TRect& R, const char* operation, Fn&& fn) {
  // The depth requirement is checked before clipping, so it applies even when the rectangle misses
  // the surface.
  detail::Require32(s, operation);
  const TRect r = Intersect(R, s->DrawableRect());
  if (r.Empty()) return;
  LockedRows d(s);
  if (!d) return;
  // fn gets the first clipped pixel of each row and the clipped width.
  for (int y = r.Top; y < r.Bottom; ++y) fn(d.Px32(r.Left, y), r.Width());
}

}  // namespace

void TCustomDIBX::FillRectAlpha(const TRect& R, uint32_t Pixel, int Alpha) {
  const int a = detail::ClampAlpha(Alpha, 255);
  // Zero strength changes nothing, so the call returns before the depth check and the lock.
  if (a == 0) return;
  FillRows32(this, R, "FillRectAlpha",
             [&](uint32_t* d, int n) { ActiveKernels().fill_alpha(d, n, Pixel, uint32_t(a)); });
}

void TCustomDIBX::FillRectAdd(const TRect& R, uint32_t Pixel) {
  FillRows32(this, R, "FillRectAdd", [&](uint32_t* d, int n) { ActiveKernels().fill_add(d, n, Pixel); });
}

void TCustomDIBX::FillRectSub(const TRect& R, uint32_t Pixel) {
  FillRows32(this, R, "FillRectSub", [&](uint32_t* d, int n) { ActiveKernels().fill_sub(d, n, Pixel); });
}

namespace {

// Edge of a strip, computed wide and held to the coordinate range.
int32_t Edge(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// Paints a frame of thickness W inside R as up to four strips. The top and bottom strips span R's
// full width, and the left and right strips fill only the rows between them. R = (0,0,10,10) with
// W = 2 gives (0,0,10,2), (0,8,10,10), (0,2,2,8) and (8,2,10,8).
void detail::FrameStrips(const TRect& R, int W, const std::function<void(const TRect&)>& fill) {
  const int64_t w = W;
  // Edges are summed in 64 bits and clamped by Edge, so a W near the int limit cannot overflow the
  // coordinate.
  fill(Rect(R.Left, R.Top, R.Right, Edge(R.Top + w)));
  fill(Rect(R.Left, Edge(R.Bottom - w), R.Right, R.Bottom));
  // Side strips exist only when R is taller than 2W; with height 4 and W 2, the top and bottom
  // strips already cover it.
  if (int64_t(R.Bottom) - R.Top - 2 * w > 0) {
    fill(Rect(R.Left, Edge(R.Top + w), Edge(R.Left + w), Edge(R.Bottom - w)));
    fill(Rect(Edge(R.Right - w), Edge(R.Top + w), R.Right, Edge(R.Bottom - w)));
  }
}

void TCustomDIBX::FrameRect(const TRect& R, int Width, uint32_t Pixel) {
  detail::FrameStrips(R, Width, [&](const TRect& r) { FillRect(r, Pixel); });
}

void TCustomDIBX::FrameRectAlpha(const TRect& R, int Width, uint32_t Pixel, int Alpha) {
  // Returns once here instead of letting each of the four FillRectAlpha calls return on its own.
  if (Alpha <= 0) return;
  detail::FrameStrips(R, Width, [&](const TRect& r) { FillRectAlpha(r, Pixel, Alpha); });
}

void TCustomDIBX::FrameRectAdd(const TRect& R, int Width, uint32_t Pixel) {
  detail::FrameStrips(R, Width, [&](const TRect& r) { FillRectAdd(r, Pixel); });
}

}  // namespace mira
