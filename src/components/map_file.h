// Selection-image map files: named regions (rectangles, ellipses, polygons) in image pixels.
//
//   int32 Count, then per region: int32-counted name; byte Shape (0 rectangle, 1 ellipse, any
//   other polygon); rectangle or ellipse: int32 Left, Top, Right, Bottom, inclusive; polygon:
//   int32 PointCount and that many (int32 X, int32 Y), filled with the winding rule.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/rect.h"
#include "scene/mira_object.h"

namespace mira {

class TCustomDIBX;
class TStream;

class TMapRegion {
 public:
  enum : uint8_t { kRectangle = 0, kEllipse = 1, kPolygon = 2 };

  static TMapRegion Box(uint8_t shape, int32_t left, int32_t top, int32_t right, int32_t bottom);
  static TMapRegion Polygon(std::vector<TPoint> points);

  // The pixels the region may cover (Right and Bottom exclusive).
  const TRect& Bounds() const { return bounds_; }
  bool Contains(int32_t x, int32_t y) const;
  // Sets every pixel of an 8-bit surface that lies in the region to value.
  void Paint(TCustomDIBX& mask, uint8_t value) const;

 private:
  // The covered columns [from, to) of row y, in order.
  std::vector<std::pair<int64_t, int64_t>> Spans(int32_t y) const;

  uint8_t shape_ = kRectangle;
  TRect bounds_{};
  std::vector<TPoint> points_;
};

struct TMapFile {
  std::vector<std::string> Names;
  std::vector<TMapRegion> Regions;
};

// Damaged data (counts beyond the bytes, a file that ends inside a region) raises EDataError.
TMapFile ReadMapFile(TStream& s);

}  // namespace mira
