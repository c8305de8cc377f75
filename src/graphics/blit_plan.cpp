/*
 * Solves a one-to-one drawing one axis at a time and fills a BlitPlan from the horizontal result,
 * then the vertical one. The plan's fields hold meaning only when PlanBlit returns true.
 */
#include "graphics/blit_plan.h"

#include <algorithm>
#include <cstdint>

namespace mira::detail {
namespace {

// One direction: destination start at, source range [s0, s1) of a surface n wide, clip [c0, c1).
bool Plan1D(int64_t at, int64_t s0, int64_t s1, int64_t n, int64_t c0, int64_t c1, bool flip, int& d_out, int& len_out,
            int& s_out) {
  const int64_t v0 = std::max<int64_t>(s0, 0), v1 = std::min<int64_t>(s1, n);
  if (v0 >= v1) return false;
  // Flipped, source column s1-1 lands at `at`. E.g. at=10, s0=-2, s1=5, n=4: plain gives
  // destination [12,16) starting at source 0, flipped gives [11,15) starting at source 3 and
  // counting down.
  int64_t d0 = flip ? at + (s1 - v1) : at + (v0 - s0);
  int64_t d1 = flip ? at + (s1 - v0) : at + (v1 - s0);
  d0 = std::max(d0, c0);
  d1 = std::min(d1, c1);
  if (d0 >= d1) return false;
  d_out = int(d0);
  len_out = int(d1 - d0);
  s_out = int(flip ? s1 - 1 - (d0 - at) : s0 + (d0 - at));
  return true;
}

}  // namespace

bool PlanBlit(int X, int Y, const TRect& SrcRect, bool FlipH, bool FlipV, int src_w, int src_h, const TRect& clip,
              BlitPlan& plan) {
  plan.flip_h = FlipH;
  plan.flip_v = FlipV;
  return Plan1D(X, SrcRect.Left, SrcRect.Right, src_w, clip.Left, clip.Right, FlipH, plan.dx, plan.w, plan.sx) &&
         Plan1D(Y, SrcRect.Top, SrcRect.Bottom, src_h, clip.Top, clip.Bottom, FlipV, plan.dy, plan.h, plan.sy);
}

}  // namespace mira::detail
