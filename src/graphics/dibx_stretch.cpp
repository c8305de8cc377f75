// Nearest-neighbour stretching. Source positions step in 16.16 fixed point from the unclipped
// destination edge, so a clipped call draws exactly the pixels of the unclipped one. The column
// table grows with the clipped width: destinations of any width draw every column.
#include <cstring>
#include <vector>

#include "common/error.h"
#include "graphics/blend_pixel.h"
#include "graphics/dibx.h"
#include "graphics/row_painter.h"

namespace mira {

using detail::ClampAlpha;
using detail::KeyOf;
using detail::LockedRows;
using detail::RowPainter;

namespace {

// Maps destination pixels to source pixels along one direction.
struct Axis {
  int64_t step = 0;   // 16.16 source step per destination pixel
  int64_t start = 0;  // accumulator of the destination edge
  bool flip = false;

  // Source coordinate of destination pixel i counted from the unclipped edge.
  int64_t At(int64_t i) const { return (flip ? start - i * step : start + i * step) >> 16; }
};

// The step is the source span over the destination length in 16.16: 10 source pixels onto 20 give
// 32768. When flipped, start sits just below the right edge, so pixel 0 reads src1 - 1; in that
// example pixel 19 reads 0, and unflipped pixel 19 reads 9.
Axis MakeAxis(int src0, int src1, int dst_len, bool flip) {
  Axis a;
  a.step = int64_t((double(src1) - double(src0)) / double(dst_len) * 65536.0);
  a.start = flip ? int64_t(src1) * 65536 - 1 : int64_t(src0) * 65536;
  a.flip = flip;
  return a;
}

// The clipped destination columns that have a source pixel, their source columns, and the
// row mapping.
struct StretchMap {
  // Destination rectangle after clipping to the drawable area.
  TRect clip;
  TRect valid;  // source pixels that exist: the source rectangle within the source surface
  Axis rows;
  // x0 is the first destination column with a source pixel, and n is the number of such columns.
  int x0 = 0, n = 0;
  // Points at PlanStretch's per-thread table, whose contents change on the next PlanStretch call
  // on the same thread.
  std::vector<int>* cols = nullptr;
};

bool PlanStretch(TCustomDIBX* dst, const TRect& DestRect, const TRect& SrcRect, int src_w, int src_h, bool FlipH,
                 bool FlipV, StretchMap& map) {
  // Rejecting empty rectangles here also keeps a zero length out of MakeAxis's division.
  if (DestRect.Empty() || SrcRect.Empty()) return false;
  map.clip = Intersect(DestRect, dst->DrawableRect());
  map.valid = Intersect(SrcRect, Rect(0, 0, src_w, src_h));
  if (map.clip.Empty() || map.valid.Empty()) return false;
  const Axis ax = MakeAxis(SrcRect.Left, SrcRect.Right, DestRect.Width(), FlipH);
  map.rows = MakeAxis(SrcRect.Top, SrcRect.Bottom, DestRect.Height(), FlipV);
  // The mapping is monotonic, so the columns with a source pixel form one run.
  int x0 = map.clip.Left, x1 = map.clip.Right;
  auto col_ok = [&](int x) {
    const int64_t c = ax.At(int64_t(x) - DestRect.Left);
    return c >= map.valid.Left && c < map.valid.Right;
  };
  while (x0 < x1 && !col_ok(x0)) ++x0;
  while (x1 > x0 && !col_ok(x1 - 1)) --x1;
  // No clipped column reaches a source pixel, so there is nothing to draw.
  if (x0 >= x1) return false;
  map.x0 = x0;
  map.n = x1 - x0;
  thread_local std::vector<int> cols;
  cols.resize(size_t(map.n));
  // Counted from DestRect.Left, not from the clipped edge, so clipping leaves each pixel's source
  // column unchanged.
  for (int i = 0; i < map.n; ++i) cols[size_t(i)] = int(ax.At(int64_t(x0) + i - DestRect.Left));
  map.cols = &cols;
  return true;
}

// Source row of destination row y, or -1 when it has none.
int SourceRow(const StretchMap& map, const TRect& DestRect, int y) {
  // Rows likewise count from DestRect.Top; rows outside the valid source give -1, and the callers
  // skip them.
  const int64_t sy = map.rows.At(int64_t(y) - DestRect.Top);
  return sy < map.valid.Top || sy >= map.valid.Bottom ? -1 : int(sy);
}

void StretchRows(TCustomDIBX* dst, const TRect& DestRect, TCustomDIBX* src, const TRect& SrcRect, bool FlipH,
                 bool FlipV, TCustomDIBX* mask, const RowPainter& paint, const char* operation) {
  if (src == nullptr) return;
  detail::Require32(dst, operation);
  detail::Require32(src, operation);
  if (mask) {
    detail::RequireBits(mask, 8, operation);
    // The mask is read at source coordinates, so it must cover SrcRect.
    if (!detail::InsideSurface(SrcRect, mask)) return;
  }
  StretchMap map;
  if (!PlanStretch(dst, DestRect, SrcRect, src->Width(), src->Height(), FlipH, FlipV, map)) return;
  const auto src_copy = detail::CopyIfAliased(src, dst);
  const auto mask_copy = detail::CopyIfAliased(mask, dst);
  const int n = map.n;
  // Refers to the per-thread table filled by PlanStretch above; nothing between here and the loop
  // plans again.
  const std::vector<int>& cols = *map.cols;
  thread_local std::vector<uint32_t> src_row;
  thread_local std::vector<uint8_t> mask_row;
  src_row.resize(size_t(n));
  mask_row.resize(size_t(n));

  LockedRows d(dst), s(src), m(mask);
  if (!d || !s || (mask && !m)) return;
  // Source row and destination row of the last plain-copied row.
  int prev_row = -1, prev_y = 0;
  for (int y = map.clip.Top; y < map.clip.Bottom; ++y) {
    const int sy = SourceRow(map, DestRect, y);
    if (sy < 0) continue;
    uint32_t* drow = d.Px32(map.x0, y);
    const uint32_t* srow = s.Px32(0, sy);
    if (paint.plain_copy()) {
      // Enlarged pictures repeat source rows: copy the destination row drawn from it before.
      if (sy == prev_row) {
        // At 2x enlargement, destination rows 2k and 2k+1 (counted from DestRect.Top) share source
        // row k, so the second is one memcpy of the first.
        std::memcpy(drow, d.Px32(map.x0, prev_y), size_t(n) * 4);
      } else {
        for (int i = 0; i < n; ++i) drow[i] = srow[cols[size_t(i)]];
      }
      // prev_row is updated only on this path, which is also the only path that reads it.
      prev_row = sy;
      prev_y = y;
      continue;
    }
    // Other modes gather the source row, and the mask row if any, so paint sees contiguous runs.
    for (int i = 0; i < n; ++i) src_row[size_t(i)] = srow[cols[size_t(i)]];
    if (mask) {
      const uint8_t* mrow = m.Px8(0, sy);
      for (int i = 0; i < n; ++i) mask_row[size_t(i)] = mrow[cols[size_t(i)]];
    }
    paint(drow, src_row.data(), mask_row.data(), n);
  }
}

}  // namespace

void TCustomDIBX::StretchDraw(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent,
                              bool FlipH, bool FlipV, int Alpha) {
  const int a = ClampAlpha(Alpha, 255);
  if (a == 0 || Source == nullptr) return;
  // Full strength selects Copy and anything less selects Alpha; Transparent brings in the source's
  // colour key through KeyOf.
  const RowPainter paint(a == 255 ? RowPainter::Copy : RowPainter::Alpha, uint32_t(a), KeyOf(Source, Transparent));
  StretchRows(this, DestRect, Source, SrcRect, FlipH, FlipV, nullptr, paint, "StretchDraw");
}

void TCustomDIBX::StretchDrawMask(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH,
                                  bool FlipV, TCustomDIBX* Mask, int Alpha) {
  const int a = ClampAlpha(Alpha, 255);
  if (a == 0 || Source == nullptr || Mask == nullptr) return;
  // Mask modes take no colour key.
  const RowPainter paint(a == 255 ? RowPainter::Mask : RowPainter::AlphaMask, uint32_t(a), {});
  StretchRows(this, DestRect, Source, SrcRect, FlipH, FlipV, Mask, paint, "StretchDrawMask");
}

void TCustomDIBX::StretchDrawAdd(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent,
                                 bool FlipH, bool FlipV, int Alpha) {
  const int a = ClampAlpha(Alpha, 255);
  if (a == 0 || Source == nullptr) return;
  // Adding uses the same kind at every strength, including 255.
  const RowPainter paint(RowPainter::Add, uint32_t(a), KeyOf(Source, Transparent));
  StretchRows(this, DestRect, Source, SrcRect, FlipH, FlipV, nullptr, paint, "StretchDrawAdd");
}

void TCustomDIBX::StretchDrawAddMask(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH,
                                     bool FlipV, TCustomDIBX* Mask, int Alpha) {
  const int a = ClampAlpha(Alpha, 255);
  if (a == 0 || Source == nullptr || Mask == nullptr) return;
  const RowPainter paint(RowPainter::AddMask, uint32_t(a), {});
  StretchRows(this, DestRect, Source, SrcRect, FlipH, FlipV, Mask, paint, "StretchDrawAddMask");
}

// Same clipping and column mapping as StretchRows, but each 8-bit source index adds its colour
// from Colors to the destination.
void TCustomDIBX::StretchIndexedAdd(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, int Threshold,
                                    bool FlipH, bool FlipV, int Alpha, std::span<const uint32_t> Colors) {
  const int a = ClampAlpha(Alpha, 255);
  if (a == 0 || Source == nullptr) return;
  // Throws unless every possible 8-bit index has a colour.
  if (Colors.size() < 256) throw EDataError("StretchIndexedAdd: needs 256 colours");
  detail::Require32(this, "StretchIndexedAdd");
  detail::RequireBits(Source, 8, "StretchIndexedAdd");
  StretchMap map;
  if (!PlanStretch(this, DestRect, SrcRect, Source->Width(), Source->Height(), FlipH, FlipV, map)) return;
  // Borrowed from PlanStretch's per-thread table.
  const std::vector<int>& cols = *map.cols;
  LockedRows d(this), s(Source);
  if (!d || !s) return;
  for (int y = map.clip.Top; y < map.clip.Bottom; ++y) {
    const int sy = SourceRow(map, DestRect, y);
    if (sy < 0) continue;
    uint32_t* out = d.Px32(map.x0, y);
    const uint8_t* row = s.Row(sy);
    for (int i = 0; i < map.n; ++i) {
      const int index = row[cols[size_t(i)]];
      // Indices below Threshold add nothing; a Threshold of 0 or less lets every index through.
      if (index >= Threshold) out[i] = pixel::Add(Colors[size_t(index)], out[i], uint32_t(a));
    }
  }
}

}  // namespace mira
