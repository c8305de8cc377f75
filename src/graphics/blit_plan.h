// Where a one-to-one drawing lands: the source rectangle is first limited to the source's
// pixels, then the destination to the clip rectangle, keeping every visible pixel aligned with
// its source pixel in both directions and under both flips.
#pragma once
#include "graphics/rect.h"

namespace mira::detail {

struct BlitPlan {
  int dx = 0, dy = 0;  // destination top-left
  int w = 0, h = 0;
  int sx = 0, sy = 0;  // source pixel of the destination top-left
  bool flip_h = false, flip_v = false;

  int SrcX(int i) const { return flip_h ? sx - i : sx + i; }
  int SrcY(int j) const { return flip_v ? sy - j : sy + j; }
  // Leftmost source column used by the plan.
  int SrcLeft() const { return flip_h ? sx - w + 1 : sx; }
};

// False when nothing is visible. src_w/src_h: the source surface's size.
bool PlanBlit(int X, int Y, const TRect& SrcRect, bool FlipH, bool FlipV, int src_w, int src_h, const TRect& clip,
              BlitPlan& plan);

}  // namespace mira::detail
