// Where each child of a control paints, filed in a coarse grid so that a repainted rectangle
// only looks at the children whose cells it shares instead of at every child.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "graphics/rect.h"

namespace mira {

class TChildAreas {
 public:
  // Side of a grid cell in pixels: a little above the size of a typical control, so that most
  // children fall into one to four cells.
  static constexpr int32_t kCell = 64;

  // Takes the paint bounds of every child (in child order) and files them in cells covering
  // area; bounds outside area go into the nearest edge cells. The storage is kept for the next
  // build, which runs every frame.
  void Build(std::vector<TRect> bounds, const TRect& area);
  size_t Count() const { return bounds_.size(); }
  // The indices, ascending, of the children whose paint bounds meet r: each of them lies
  // left of r's right edge, right of its left edge, above its bottom and below its top (the
  // test drawing has always made, which also lets through a reversed rectangle lying inside r).
  // The list is valid until the next call.
  const std::vector<uint32_t>& Touching(const TRect& r) const;

 private:
  // The cell range [first, last] of the rows or columns from a to b (either order), held to the grid.
  static void Span(int64_t a, int64_t b, int64_t origin, int32_t cells, int32_t& first, int32_t& last);
  void CellsOf(const TRect& p, int32_t& x0, int32_t& x1, int32_t& y0, int32_t& y1) const;

  std::vector<TRect> bounds_;
  TRect area_{};
  int32_t columns_ = 0, rows_ = 0;
  // The children of each cell, ascending: cell c = y * columns_ + x holds
  // entries_[starts_[c] .. starts_[c + 1]).
  std::vector<uint32_t> starts_, entries_;
  // The cell range of each child (x0, x1, y0, y1), kept between the two passes of Build.
  std::vector<std::array<int32_t, 4>> spans_;
  std::vector<uint32_t> fill_;  // the next free entry of each cell while filing
  // The answer of Touching, and one bit per child marking those met so far by a query spanning
  // several cells (a child met in several cells is taken once, and in child order).
  mutable std::vector<uint32_t> hits_;
  mutable std::vector<uint64_t> met_;
};

}  // namespace mira
