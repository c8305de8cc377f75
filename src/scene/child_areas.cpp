#include "scene/child_areas.h"

#include <algorithm>
#include <bit>
#include <span>

namespace mira {

namespace {

// The test drawing makes between a child's paint bounds p and the rectangle being repainted.
// Written without short cuts: nearly every child fails it, and the branches of a short-circuit
// test would be mispredicted.
inline bool Meets(const TRect& p, const TRect& r) {
  return (p.Left < r.Right) & (p.Right > r.Left) & (p.Top < r.Bottom) & (p.Bottom > r.Top);
}

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

void TChildAreas::Span(int64_t a, int64_t b, int64_t origin, int32_t cells, int32_t& first, int32_t& last) {
  const auto cell = [&](int64_t v) {
    return int32_t(std::clamp<int64_t>(FloorDiv(v - origin, kCell), 0, int64_t(cells) - 1));
  };
  first = cell(std::min(a, b));
  last = cell(std::max(a, b));
}

// A child can only meet a rectangle that shares one of the pixels between its edges. For an
// ordinary rectangle those are Left..Right-1; a reversed or empty one (Right <= Left) meets a
// rectangle only when Right..Left lies inside it, so that span is filed instead.
void TChildAreas::CellsOf(const TRect& p, int32_t& x0, int32_t& x1, int32_t& y0, int32_t& y1) const {
  if (p.Left < p.Right) Span(p.Left, int64_t(p.Right) - 1, area_.Left, columns_, x0, x1);
  else Span(p.Right, p.Left, area_.Left, columns_, x0, x1);
  if (p.Top < p.Bottom) Span(p.Top, int64_t(p.Bottom) - 1, area_.Top, rows_, y0, y1);
  else Span(p.Bottom, p.Top, area_.Top, rows_, y0, y1);
}

void TChildAreas::Build(std::vector<TRect> bounds, const TRect& area) {
  bounds_ = std::move(bounds);
  area_ = area;
  const auto count = [](int32_t size) {
    return int32_t(std::clamp<int64_t>((int64_t(size) + kCell - 1) / kCell, 1, 64));
  };
  columns_ = count(area.Width());
  rows_ = count(area.Height());
  // Counted first, then filed in child order: one flat list, no allocation once warmed up.
  const size_t cells = size_t(columns_) * size_t(rows_);
  starts_.assign(cells + 1, 0);
  spans_.resize(bounds_.size());
  for (size_t i = 0; i < bounds_.size(); ++i) {
    auto& [x0, x1, y0, y1] = spans_[i];
    CellsOf(bounds_[i], x0, x1, y0, y1);
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) ++starts_[size_t(y) * size_t(columns_) + size_t(x) + 1];
  }
  for (size_t c = 0; c < cells; ++c) starts_[c + 1] += starts_[c];
  entries_.resize(starts_[cells]);
  fill_.assign(starts_.begin(), starts_.end() - 1);
  for (size_t i = 0; i < bounds_.size(); ++i) {
    const auto& [x0, x1, y0, y1] = spans_[i];
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) entries_[fill_[size_t(y) * size_t(columns_) + size_t(x)]++] = uint32_t(i);
  }
  met_.assign((bounds_.size() + 63) / 64, 0);
}

const std::vector<uint32_t>& TChildAreas::Touching(const TRect& r) const {
  hits_.clear();
  if (r.Empty()) {
    // Nothing to file such a rectangle under; it is rare, so every child is tried.
    for (size_t i = 0; i < bounds_.size(); ++i)
      if (Meets(bounds_[i], r)) hits_.push_back(uint32_t(i));
    return hits_;
  }
  int32_t x0, x1, y0, y1;
  CellsOf(r, x0, x1, y0, y1);
  const auto cell = [&](int32_t x, int32_t y) {
    const size_t c = size_t(y) * size_t(columns_) + size_t(x);
    return std::span<const uint32_t>(entries_.data() + starts_[c], starts_[c + 1] - starts_[c]);
  };
  if (x0 == x1 && y0 == y1) {
    for (uint32_t i : cell(x0, y0))
      if (Meets(bounds_[i], r)) hits_.push_back(i);
    return hits_;
  }
  size_t first = met_.size(), last = 0;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x)
      for (uint32_t i : cell(x, y)) {
        if (!Meets(bounds_[i], r)) continue;
        met_[i / 64] |= uint64_t(1) << (i % 64);
        first = std::min<size_t>(first, i / 64);
        last = std::max<size_t>(last, i / 64);
      }
  for (size_t w = first; w <= last && w < met_.size(); ++w) {
    for (uint64_t bits = met_[w]; bits; bits &= bits - 1)
      hits_.push_back(uint32_t(w * 64 + size_t(std::countr_zero(bits))));
    met_[w] = 0;
  }
  return hits_;
}

}  // namespace mira
