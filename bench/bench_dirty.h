// The dirty-rectangle measures shared by the scene benchmarks: the bytes a list of rectangles
// covers on a 32-bit surface, and the plain row-by-row copy that repainting is held against.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/dibx.h"
#include "graphics/rect.h"

namespace mira::bench {

inline int64_t RectBytes(const std::vector<TRect>& rects) {
  int64_t n = 0;
  for (const TRect& r : rects) n += int64_t(r.Width()) * r.Height() * 4;
  return n;
}

// Copies the rectangles row by row from one 32-bit surface to another of the same size.
inline void CopyRects(TDIBX& to, TDIBX& from, const std::vector<TRect>& rects) {
  for (const TRect& r : rects)
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      std::memcpy(to.Lock(r.Left, y), from.Lock(r.Left, y), size_t(r.Width()) * 4);
}

}  // namespace mira::bench
