/*
 * Parses region map files and works out which image pixels each region covers. ReadMapFile turns
 * each record into a TMapRegion through Box or Polygon. It checks the remaining bytes before each
 * read, so a short file raises EDataError. Spans lists a region's covered columns row by row and
 * judges each pixel by its centre. Contains and Paint both build on Spans, so hit tests and
 * painted masks cover the same pixels.
 */
#include "components/map_file.h"

#include <algorithm>
#include <cmath>

#include "common/error.h"
#include "data/encodings.h"
#include "data/stream.h"
#include "graphics/dibx.h"

namespace mira {

namespace {

// Smallest possible region record, passed to StreamReadCount as the per-item size for the region
// count.
constexpr int64_t kMinRegionBytes = 4 + 1 + 4;  // empty name, shape, empty polygon

[[noreturn]] void Truncated() { throw EDataError("データが壊れています: マップファイルが途中で終わっています"); }

// Each int32 field is guarded, so a file ending mid-region throws through Truncated.
int32_t ReadInt(TStream& s) {
  if (s.Remaining() < 4) Truncated();
  return StreamReadInt(s);
}

// Saturates into int32 range so that adding 1 to an inclusive INT32_MAX coordinate does not wrap.
int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

TMapRegion TMapRegion::Box(uint8_t shape, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  TMapRegion r;
  // Any shape other than kEllipse is stored as a rectangle.
  r.shape_ = shape == kEllipse ? kEllipse : kRectangle;
  // Corners given in either order are sorted, and the inclusive right and bottom gain 1 to become
  // exclusive: left 10, right 3 gives Left 3, Right 11.
  r.bounds_ = Rect(std::min(left, right), std::min(top, bottom), Clamp32(int64_t(std::max(left, right)) + 1),
                   Clamp32(int64_t(std::max(top, bottom)) + 1));
  return r;
}

TMapRegion TMapRegion::Polygon(std::vector<TPoint> points) {
  TMapRegion r;
  r.shape_ = kPolygon;
  r.points_ = std::move(points);
  // An empty polygon keeps all-zero bounds, so Spans returns nothing for any row and Contains is
  // always false.
  if (r.points_.empty()) return r;
  int32_t l = INT32_MAX, t = INT32_MAX, rt = INT32_MIN, b = INT32_MIN;
  for (const TPoint& p : r.points_) {
    l = std::min(l, p.X), t = std::min(t, p.Y);
    rt = std::max(rt, p.X), b = std::max(b, p.Y);
  }
  r.bounds_ = Rect(l, t, rt, b);  // pixel centres on the right and bottom edges lie outside
  return r;
}

// Pixels count by their centres, so that shapes cover what a ruler drawn on the image shows.
std::vector<std::pair<int64_t, int64_t>> TMapRegion::Spans(int32_t y) const {
  std::vector<std::pair<int64_t, int64_t>> out;
  // Rows outside the bounds are empty; cy is the row's centre line.
  if (y < bounds_.Top || y >= bounds_.Bottom) return out;
  const double cy = y + 0.5;
  if (shape_ == kRectangle) {
    out.emplace_back(bounds_.Left, bounds_.Right);
  } else if (shape_ == kEllipse) {
    // Ellipse inscribed in the bounds: for bounds 0..10 both ways, row 5 has cy 5.5, t 0.1, half
    // about 4.975, giving from ceil(-0.475) = 0 and to floor(9.475) + 1 = 10, so columns 0 to 9.
    const double rx = (double(bounds_.Right) - bounds_.Left) / 2, ry = (double(bounds_.Bottom) - bounds_.Top) / 2;
    const double mx = bounds_.Left + rx, my = bounds_.Top + ry;
    const double t = (cy - my) / ry;
    if (t * t > 1) return out;
    const double half = rx * std::sqrt(1 - t * t);
    // Columns x whose centre x + 0.5 lies within [mx - half, mx + half].
    const int64_t from = int64_t(std::ceil(mx - half - 0.5)), to = int64_t(std::floor(mx + half - 0.5)) + 1;
    if (from < to) out.emplace_back(from, to);
  } else {
    // Crossings of the row's centre line with the edges, each with its direction.
    std::vector<std::pair<double, int>> cross;
    // The last point joins the first to close the outline; horizontal edges never cross a row
    // centre and are skipped.
    const size_t n = points_.size();
    for (size_t i = 0; i < n; ++i) {
      const TPoint& a = points_[i];
      const TPoint& b = points_[(i + 1) % n];
      if (a.Y == b.Y) continue;
      const bool up = a.Y < b.Y;
      const double lo = up ? a.Y : b.Y, hi = up ? b.Y : a.Y;
      // Half-open [lo, hi) counts a vertex shared by two edges once, so a row through a vertex
      // gets no doubled crossing.
      if (cy < lo || cy >= hi) continue;
      const double x = a.X + (cy - a.Y) * (double(b.X) - a.X) / (double(b.Y) - a.Y);
      cross.emplace_back(x, up ? 1 : -1);
    }
    // Walking crossings left to right, each gap is filled while the running direction sum is
    // nonzero, which is the winding rule from the header.
    std::sort(cross.begin(), cross.end());
    int winding = 0;
    for (size_t i = 0; i + 1 < cross.size(); ++i) {
      winding += cross[i].second;
      if (winding == 0) continue;
      // Both ends use ceil(x - 0.5), keeping columns whose centre lies at or past the left
      // crossing and before the right: crossings 2.3 and 7.6 give [2, 8).
      const int64_t from = int64_t(std::ceil(cross[i].first - 0.5));
      const int64_t to = int64_t(std::ceil(cross[i + 1].first - 0.5));
      if (from < to) out.emplace_back(from, to);
    }
  }
  return out;
}

bool TMapRegion::Contains(int32_t x, int32_t y) const {
  // Columns outside the bounds are rejected before a row's spans are built.
  if (x < bounds_.Left || x >= bounds_.Right) return false;
  for (const auto& [from, to] : Spans(y))
    if (x >= from && x < to) return true;
  return false;
}

void TMapRegion::Paint(TCustomDIBX& mask, uint8_t value) const {
  // Only rows and columns inside both the bounds and the surface are written, so regions
  // overhanging the image touch no pixels outside it.
  const TRect area = Intersect(bounds_, Rect(0, 0, mask.Width(), mask.Height()));
  for (int32_t y = area.Top; y < area.Bottom; ++y) {
    for (const auto& [from, to] : Spans(y)) {
      const int64_t a = std::max<int64_t>(from, area.Left), b = std::min<int64_t>(to, area.Right);
      for (int64_t x = a; x < b; ++x) mask.SetPixel(int(x), y, value);
    }
  }
}

TMapFile ReadMapFile(TStream& s) {
  TMapFile map;
  // Names and Regions are pushed together in file order, so index i of each refers to the same
  // record.
  const int32_t n = StreamReadCount(s, kMinRegionBytes);
  for (int32_t i = 0; i < n; ++i) {
    // 5 bytes cover the name's length field and the shape byte.
    if (s.Remaining() < 5) Truncated();
    map.Names.push_back(StreamReadStr(s));
    uint8_t shape = 0;
    if (s.Read(&shape, 1) != 1) Truncated();
    if (shape == TMapRegion::kRectangle || shape == TMapRegion::kEllipse) {
      const int32_t l = ReadInt(s), t = ReadInt(s), r = ReadInt(s), b = ReadInt(s);
      map.Regions.push_back(TMapRegion::Box(shape, l, t, r, b));
    } else {
      // Shapes other than 0 and 1 are read as polygons, 8 bytes per point.
      const int32_t m = StreamReadCount(s, 8);
      std::vector<TPoint> points(static_cast<size_t>(m));
      for (TPoint& p : points) p.X = ReadInt(s), p.Y = ReadInt(s);
      map.Regions.push_back(TMapRegion::Polygon(std::move(points)));
    }
  }
  return map;
}

}  // namespace mira
