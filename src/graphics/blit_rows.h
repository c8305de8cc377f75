// The row loop shared by the one-to-one drawing operations of 32-bit surfaces: plans the
// clipped area, locks the surfaces and hands each destination row to a row function together
// with its source row and mask row, both already in destination order (mirrored for FlipH).
#pragma once
#include <algorithm>
#include <vector>

#include "graphics/blit_plan.h"
#include "graphics/surface_access.h"

namespace mira::detail {

template <class RowFn>
void BlitRows32(TCustomDIBX* dst, int X, int Y, TCustomDIBX* src, const TRect& SrcRect, bool flip_h, bool flip_v,
                TCustomDIBX* mask, const char* operation, RowFn&& row_fn) {
  if (src == nullptr) return;
  Require32(dst, operation);
  Require32(src, operation);
  if (mask) {
    RequireBits(mask, 8, operation);
    if (!InsideSurface(SrcRect, mask)) return;
  }
  const auto src_copy = CopyIfAliased(src, dst);
  const auto mask_copy = CopyIfAliased(mask, dst);
  BlitPlan p;
  if (!PlanBlit(X, Y, SrcRect, flip_h, flip_v, src->Width(), src->Height(), dst->DrawableRect(), p)) return;
  LockedRows d(dst), s(src), m(mask);
  if (!d || !s || (mask && !m)) return;
  thread_local std::vector<uint32_t> src_row;
  thread_local std::vector<uint8_t> mask_row;
  if (flip_h) {
    src_row.resize(size_t(p.w));
    mask_row.resize(size_t(p.w));
  }
  for (int j = 0; j < p.h; ++j) {
    const int sy = p.SrcY(j);
    const uint32_t* srow = s.Px32(p.SrcLeft(), sy);
    const uint8_t* mrow = mask ? m.Px8(p.SrcLeft(), sy) : nullptr;
    if (flip_h) {
      std::reverse_copy(srow, srow + p.w, src_row.begin());
      srow = src_row.data();
      if (mask) {
        std::reverse_copy(mrow, mrow + p.w, mask_row.begin());
        mrow = mask_row.data();
      }
    }
    row_fn(d.Px32(p.dx, p.dy + j), srow, mrow, p.w);
  }
}

}  // namespace mira::detail
