// Pattern fills: the whole pattern surface repeated over a rectangle, one to one or zoomed.
#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/clip_guard.h"
#include "graphics/dibx.h"
#include "graphics/row_painter.h"

namespace mira {

using detail::ClampAlpha;
using detail::KeyOf;
using detail::LockedRows;
using detail::Mod;
using detail::RowPainter;

// Tiles Pattern over DestRect, anchored at DestRect's top-left plus the offsets, so clipping to
// the drawable area does not shift the tiling.
void TCustomDIBX::PatternFill(const TRect& DestRect, TCustomDIBX* Pattern, int OffsetX, int OffsetY, bool FlipH,
                              bool FlipV) {
  if (Pattern == nullptr || Pattern->IsEmpty()) return;
  detail::Require32(this, "PatternFill");
  detail::Require32(Pattern, "PatternFill");
  const TRect area = Intersect(DestRect, DrawableRect());
  if (area.Empty()) return;
  const auto copy = detail::CopyIfAliased(Pattern, this);
  const int pw = Pattern->Width(), ph = Pattern->Height();
  LockedRows d(this), p(Pattern);
  if (!d || !p) return;
  // Reused per thread so a mirrored row is not allocated on every call; only FlipH writes it.
  thread_local std::vector<uint32_t> mirrored;
  mirrored.resize(size_t(pw));
  for (int y = area.Top; y < area.Bottom; ++y) {
    // Row within the tile, computed in 64 bits: DestRect.Top 10, y 13, OffsetY 5 and ph 4 give 8
    // mod 4 = 0.
    int py = int(Mod(int64_t(y) - DestRect.Top + OffsetY, ph));
    if (FlipV) py = ph - 1 - py;
    const uint32_t* prow = p.Px32(0, py);
    if (FlipH) {
      // Mirrors the whole pattern row once, so the copy loop below stays a plain memcpy.
      std::reverse_copy(prow, prow + pw, mirrored.begin());
      prow = mirrored.data();
    }
    uint32_t* out = d.Px32(area.Left, y);
    // The first chunk runs from px to the tile's right end, and later chunks are whole tiles: pw
    // 8, px 5 and width 20 copy 3, 8, 8 and 1 pixels.
    int px = int(Mod(int64_t(area.Left) - DestRect.Left + OffsetX, pw));
    for (int left = area.Width(); left > 0;) {
      const int chunk = std::min(left, pw - px);
      std::memcpy(out, prow + px, size_t(chunk) * 4);
      out += chunk;
      left -= chunk;
      px = 0;
    }
  }
}

namespace {

// One direction of a zoomed pattern: 16.16 position of the area's first pixel and step.
struct ZoomAxis {
  // start and step are 16.16; size is the pattern length in 16.16, the point where the accumulator
  // wraps.
  int64_t start, step, size;
};

ZoomAxis MakeZoomAxis(int zoom, int size, int offset, int dest_edge, int area_edge) {
  const int64_t limit = int64_t(size) << 16;
  // Zoom 256 is one to one and larger zooms enlarge: zoom 512 gives a step of 32768, half a
  // pattern pixel. Capping the step at one full pattern keeps acc + step below two wraps, so a
  // single subtraction in the loops keeps the accumulator in range.
  const int64_t step = std::min<int64_t>(int64_t(256.0 / zoom * 65536.0), limit);
  // Starts at the offset within the pattern plus the distance from DestRect's edge to the clipped
  // edge: offset 1, size 4, zoom 512 and an area starting 3 pixels in give 65536 + 3 * 32768,
  // which is pattern column 2.5.
  const int64_t start = Mod((Mod(offset, size) << 16) + (int64_t(area_edge) - dest_edge) * step, limit);
  return ZoomAxis{start, step, limit};
}

void PatternZoomRows(TCustomDIBX* dst, const TRect& DestRect, int ZoomX, int ZoomY, TCustomDIBX* pattern, int OffsetX,
                     int OffsetY, bool FlipH, bool FlipV, TCustomDIBX* mask, const RowPainter& paint,
                     const char* operation) {
  // Non-positive zooms and empty patterns draw nothing.
  if (pattern == nullptr || pattern->IsEmpty() || ZoomX <= 0 || ZoomY <= 0) return;
  detail::Require32(dst, operation);
  detail::Require32(pattern, operation);
  const int pw = pattern->Width(), ph = pattern->Height();
  if (mask) {
    detail::RequireBits(mask, 8, operation);
    // The mask is read at pattern coordinates, so it must cover the whole pattern.
    if (!detail::InsideSurface(Rect(0, 0, pw, ph), mask)) return;
  }
  const TRect area = Intersect(DestRect, dst->DrawableRect());
  if (area.Empty()) return;
  const auto pattern_copy = detail::CopyIfAliased(pattern, dst);
  const auto mask_copy = detail::CopyIfAliased(mask, dst);
  const ZoomAxis ax = MakeZoomAxis(ZoomX, pw, OffsetX, DestRect.Left, area.Left);
  const ZoomAxis ay = MakeZoomAxis(ZoomY, ph, OffsetY, DestRect.Top, area.Top);
  const int n = area.Width();
  thread_local std::vector<int> cols;
  thread_local std::vector<uint32_t> src_row;
  thread_local std::vector<uint8_t> mask_row;
  cols.resize(size_t(n));
  src_row.resize(size_t(n));
  mask_row.resize(size_t(n));
  // The column table is built once per call, because every row uses the same source columns; FlipH
  // is applied here.
  for (int64_t i = 0, acc = ax.start; i < n; ++i) {
    const int px = int(acc >> 16);
    cols[size_t(i)] = FlipH ? pw - 1 - px : px;
    acc += ax.step;
    if (acc >= ax.size) acc -= ax.size;
  }
  LockedRows d(dst), p(pattern), m(mask);
  if (!d || !p || (mask && !m)) return;
  int64_t acc_y = ay.start;
  for (int y = area.Top; y < area.Bottom; ++y) {
    int py = int(acc_y >> 16);
    if (FlipV) py = ph - 1 - py;
    acc_y += ay.step;
    if (acc_y >= ay.size) acc_y -= ay.size;
    const uint32_t* prow = p.Px32(0, py);
    // Gathers the row through the table so paint receives a contiguous source run.
    for (int i = 0; i < n; ++i) src_row[size_t(i)] = prow[cols[size_t(i)]];
    if (mask) {
      // Mask bytes come from the same pattern row and columns as the colours.
      const uint8_t* mrow = m.Px8(0, py);
      for (int i = 0; i < n; ++i) mask_row[size_t(i)] = mrow[cols[size_t(i)]];
    }
    paint(d.Px32(area.Left, y), src_row.data(), mask_row.data(), n);
  }
}

}  // namespace

void TCustomDIBX::PatternFillZoom(const TRect& DestRect, int ZoomX, int ZoomY, TCustomDIBX* Pattern, int OffsetX,
                                  int OffsetY, bool Transparent, bool FlipH, bool FlipV, int Alpha) {
  const int a = ClampAlpha(Alpha, 511);
  if (a == 0 || Pattern == nullptr) return;
  // No mask; the colour key comes from KeyOf(Pattern, Transparent).
  PatternZoomRows(this, DestRect, ZoomX, ZoomY, Pattern, OffsetX, OffsetY, FlipH, FlipV, nullptr,
                  RowPainter::ForAlpha511(a, KeyOf(Pattern, Transparent), false), "PatternFillZoom");
}

void TCustomDIBX::PatternFillZoomMask(const TRect& DestRect, int ZoomX, int ZoomY, TCustomDIBX* Pattern, int OffsetX,
                                      int OffsetY, bool FlipH, bool FlipV, TCustomDIBX* Mask, int Alpha) {
  const int a = ClampAlpha(Alpha, 511);
  if (a == 0 || Pattern == nullptr || Mask == nullptr) return;
  // Mask mode takes no colour key; the mask supplies the weights.
  PatternZoomRows(this, DestRect, ZoomX, ZoomY, Pattern, OffsetX, OffsetY, FlipH, FlipV, Mask,
                  RowPainter::ForAlpha511(a, {}, true), "PatternFillZoomMask");
}

void TCustomDIBX::FrameRectPattern(const TRect& R, int Width, TCustomDIBX* Pattern, int OffsetX, int OffsetY) {
  // Each strip is passed as its own DestRect, so the tiling restarts at every strip's top-left
  // corner rather than following the frame's.
  detail::FrameStrips(R, Width, [&](const TRect& r) { PatternFill(r, Pattern, OffsetX, OffsetY, false, false); });
}

}  // namespace mira
