// Tiling: a pattern repeated over a rectangle with gaps between tiles, one single-image drawing
// per tile, the rectangle serving as clip rectangle meanwhile.
#include <algorithm>
#include <cmath>

#include "graphics/clip_guard.h"
#include "graphics/dibx.h"

namespace mira {

using detail::ClipGuard;
using detail::Mod;

namespace {

// First tile start at or before `from` whose tile reaches into [from, ...).
int64_t FirstVisible(int64_t start, int64_t size, int64_t period, int64_t from) {
  // This tile already reaches past `from`, so it is the first one; a start lying after `from` is
  // returned too, and the loop simply begins there.
  if (start + size > from) return start;
  // Skips whole periods. With start 0, size 10, period 15 and from 32, (32 - 10) / 15 + 1 = 2
  // periods give 30, whose tile covers 30..39. The numerator is non-negative here, so the division
  // floors, and period must be positive, which both callers ensure.
  return start + ((from - (start + size)) / period + 1) * period;
}

// Calls draw(x, y) for each grid position whose tile can touch the drawable part of DestRect, rows
// top to bottom and each row left to right, so where negative gaps make tiles overlap, the later
// tile covers the earlier. Positions are 64-bit so large gaps and offsets add up without
// overflowing.
template <class DrawTile>
void Tile(TCustomDIBX* self, const TRect& DestRect, int GapX, int GapY, const TRect& SrcRect, int OffsetX, int OffsetY,
          DrawTile&& draw) {
  const int64_t pw = SrcRect.Width(), ph = SrcRect.Height();
  // A pattern without width or height draws nothing, which also keeps a zero pattern size away
  // from Mod below.
  if (pw <= 0 || ph <= 0) return;
  // DrawableRect is virtual, so on a wave surface this is narrowed to the wave's rows.
  const TRect area = Intersect(DestRect, self->DrawableRect());
  if (area.Empty()) return;
  // Each tile is drawn whole at its grid position; the clip rectangle cuts away the parts of edge
  // tiles lying outside area.
  ClipGuard guard(self, area);
  // Gaps may overlap tiles, but a tile never starts where the previous one did.
  const int64_t period_x = std::max<int64_t>(pw + GapX, 1), period_y = std::max<int64_t>(ph + GapY, 1);
  // The grid is moved left of DestRect.Left by Mod(OffsetX, pw): with Left 100, a 16-wide pattern
  // and Mod giving 4, a tile starts at 96. FirstVisible then jumps to the first column reaching
  // area.Left.
  const int64_t x0 = FirstVisible(DestRect.Left - Mod(OffsetX, pw), pw, period_x, area.Left);
  const int64_t y0 = FirstVisible(DestRect.Top - Mod(OffsetY, ph), ph, period_y, area.Top);
  for (int64_t y = y0; y < area.Bottom; y += period_y)
    for (int64_t x = x0; x < area.Right; x += period_x) draw(int(x), int(y));
}

// One direction of a stretched tiling: tile size and 16.16 starts.
struct StretchAxis {
  int64_t first = 0;  // 16.16 start of the first tile
  int64_t step = 0;   // 16.16 distance between tile starts, at least one pixel
  int size = 1;       // tile size in pixels
};

// Tiles and steps beyond this many pixels reach past any surface; holding them there keeps the
// 16.16 arithmetic far from overflowing.
constexpr double kMaxPixels = 1 << 24;

// Rounding to nearest with halves to even, the rounding of the player's arithmetic.
int64_t RoundEven(double v) { return int64_t(std::nearbyint(v)); }

// Zoom 256 means unscaled. Step 10 at zoom 384 gives s = 15 pixels, which is step 983040 in 16.16.
// A 10-pixel pattern at that zoom gives size 15.
StretchAxis MakeStretchAxis(int edge, int step, int zoom, int pattern_size, int offset) {
  StretchAxis a;
  double s = std::min(double(step) * zoom / 256.0, kMaxPixels);
  if (!(s > 0)) s = 1.0;  // a non-positive step would never advance
  // The size truncates and is at least one pixel, so a zoom that shrinks the pattern to nothing
  // still draws 1-pixel tiles.
  a.size = int(std::clamp(std::trunc(double(pattern_size) * zoom / 256.0), 1.0, kMaxPixels));
  // Fractional steps are kept. Step 7 at zoom 100 gives s = 2.734375 and step 179200, so the
  // loop's >>16 puts tile starts at pixels 0, 2, 5, 8.
  a.step = std::max<int64_t>(RoundEven(s * 65536.0), 65536);
  // r is offset reduced modulo s and moved into (0, s] for negative offsets. With s 15, offset 20
  // gives r 5 and offset -5 gives r 10; the grid then starts r pixels left of edge.
  double q = double(offset) / s;
  double r = (q - std::trunc(q)) * s;
  if (offset < 0) r += s;
  a.first = int64_t(edge) * 65536 - RoundEven(r * 65536.0);
  return a;
}

// Like Tile, but starts advance in 16.16 steps and are floored to pixels. draw receives one tile's
// whole destination rectangle, ax.size by ay.size.
template <class DrawTile>
void TileStretched(TCustomDIBX* self, const TRect& DestRect, int StepX, int StepY, int ZoomX, int ZoomY,
                   const TRect& SrcRect, int OffsetX, int OffsetY, DrawTile&& draw) {
  // A zero or negative zoom or an empty source draws nothing.
  if (ZoomX <= 0 || ZoomY <= 0 || SrcRect.Empty()) return;
  const TRect area = Intersect(DestRect, self->DrawableRect());
  if (area.Empty()) return;
  ClipGuard guard(self, area);
  const StretchAxis ax = MakeStretchAxis(DestRect.Left, StepX, ZoomX, SrcRect.Width(), OffsetX);
  const StretchAxis ay = MakeStretchAxis(DestRect.Top, StepY, ZoomY, SrcRect.Height(), OffsetY);
  // Sizes and area edges are moved into 16.16 so that FirstVisible compares in the same units as
  // the starts.
  const int64_t x_from = FirstVisible(ax.first, int64_t(ax.size) << 16, ax.step, int64_t(area.Left) << 16);
  const int64_t y_from = FirstVisible(ay.first, int64_t(ay.size) << 16, ay.step, int64_t(area.Top) << 16);
  for (int64_t y = y_from; (y >> 16) < DestRect.Bottom && (y >> 16) < area.Bottom; y += ay.step)
    for (int64_t x = x_from; (x >> 16) < DestRect.Right && (x >> 16) < area.Right; x += ax.step) {
      // The shift of a signed 64-bit value floors, so a start at -1.5 pixels lands on pixel -2.
      const int tx = int(x >> 16), ty = int(y >> 16);
      draw(Rect(tx, ty, tx + ax.size, ty + ay.size));
    }
}

}  // namespace

// Draw is virtual, so on a wave surface each tile is itself forwarded run by run. Tiles from Tile
// are never flipped.
void TCustomDIBX::TileDraw(const TRect& DestRect, int GapX, int GapY, TCustomDIBX* Source, const TRect& SrcRect,
                           bool Transparent, int OffsetX, int OffsetY) {
  if (Source == nullptr) return;
  Tile(this, DestRect, GapX, GapY, SrcRect, OffsetX, OffsetY,
       [&](int x, int y) { Draw(x, y, Source, SrcRect, Transparent, false, false); });
}

void TCustomDIBX::TileDrawAlpha(const TRect& DestRect, int GapX, int GapY, TCustomDIBX* Source, const TRect& SrcRect,
                                bool Transparent, int Alpha, int OffsetX, int OffsetY) {
  // A non-positive Alpha would draw nothing, so Tile is not entered.
  if (Source == nullptr || Alpha <= 0) return;
  Tile(this, DestRect, GapX, GapY, SrcRect, OffsetX, OffsetY,
       [&](int x, int y) { DrawAlpha(x, y, Source, SrcRect, Transparent, false, false, Alpha); });
}

void TCustomDIBX::TileDrawAdd(const TRect& DestRect, int GapX, int GapY, TCustomDIBX* Source, const TRect& SrcRect,
                              bool Transparent, int Alpha, int OffsetX, int OffsetY) {
  if (Source == nullptr || Alpha <= 0) return;
  Tile(this, DestRect, GapX, GapY, SrcRect, OffsetX, OffsetY,
       [&](int x, int y) { DrawAdd(x, y, Source, SrcRect, Transparent, false, false, Alpha); });
}

void TCustomDIBX::TileDrawMask(const TRect& DestRect, int GapX, int GapY, TCustomDIBX* Source, const TRect& SrcRect,
                               TCustomDIBX* Mask, int OffsetX, int OffsetY) {
  if (Source == nullptr || Mask == nullptr) return;
  Tile(this, DestRect, GapX, GapY, SrcRect, OffsetX, OffsetY,
       [&](int x, int y) { DrawMask(x, y, Source, SrcRect, false, false, Mask); });
}

void TCustomDIBX::TileDrawAlphaMask(const TRect& DestRect, int GapX, int GapY, TCustomDIBX* Source,
                                    const TRect& SrcRect, TCustomDIBX* Mask, int Alpha, int OffsetX, int OffsetY) {
  if (Source == nullptr || Mask == nullptr || Alpha <= 0) return;
  Tile(this, DestRect, GapX, GapY, SrcRect, OffsetX, OffsetY,
       [&](int x, int y) { DrawAlphaMask(x, y, Source, SrcRect, false, false, Mask, Alpha); });
}

void TCustomDIBX::TileDrawAddMask(const TRect& DestRect, int GapX, int GapY, TCustomDIBX* Source, const TRect& SrcRect,
                                  TCustomDIBX* Mask, int Alpha, int OffsetX, int OffsetY) {
  if (Source == nullptr || Mask == nullptr || Alpha <= 0) return;
  Tile(this, DestRect, GapX, GapY, SrcRect, OffsetX, OffsetY,
       [&](int x, int y) { DrawAddMask(x, y, Source, SrcRect, false, false, Mask, Alpha); });
}

void TCustomDIBX::TileStretch(const TRect& DestRect, int StepX, int StepY, int ZoomX, int ZoomY, TCustomDIBX* Source,
                              const TRect& SrcRect, bool Transparent, bool FlipH, bool FlipV, int Alpha, int OffsetX,
                              int OffsetY) {
  if (Source == nullptr || Alpha <= 0) return;
  TileStretched(this, DestRect, StepX, StepY, ZoomX, ZoomY, SrcRect, OffsetX, OffsetY, [&](const TRect& r) {
    // Alpha above 255 selects additive drawing at strength Alpha - 256: 384 gives StretchDrawAdd
    // with 128, while 1 to 255 blend through StretchDraw.
    if (Alpha > 255)
      StretchDrawAdd(r, Source, SrcRect, Transparent, FlipH, FlipV, Alpha - 256);
    else
      StretchDraw(r, Source, SrcRect, Transparent, FlipH, FlipV, Alpha);
  });
}

void TCustomDIBX::TileStretchMask(const TRect& DestRect, int StepX, int StepY, int ZoomX, int ZoomY,
                                  TCustomDIBX* Source, const TRect& SrcRect, TCustomDIBX* Mask, bool FlipH, bool FlipV,
                                  int Alpha, int OffsetX, int OffsetY) {
  if (Source == nullptr || Mask == nullptr || Alpha <= 0) return;
  TileStretched(this, DestRect, StepX, StepY, ZoomX, ZoomY, SrcRect, OffsetX, OffsetY, [&](const TRect& r) {
    // The same Alpha split as TileStretch: above 255 draws additively with Alpha - 256.
    if (Alpha > 255)
      StretchDrawAddMask(r, Source, SrcRect, FlipH, FlipV, Mask, Alpha - 256);
    else
      StretchDrawMask(r, Source, SrcRect, FlipH, FlipV, Mask, Alpha);
  });
}

}  // namespace mira
