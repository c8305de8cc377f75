// Narrows a surface's ClipRect for the time of a compound drawing (tiling), restoring it after.
#pragma once
#include "graphics/dibx.h"

namespace mira::detail {

class ClipGuard {
 public:
  ClipGuard(TCustomDIBX* s, const TRect& clip) : s_(s), saved_(s->ClipRect) { s_->SetClipRect(clip); }
  ~ClipGuard() { s_->SetClipRect(saved_); }
  ClipGuard(const ClipGuard&) = delete;
  ClipGuard& operator=(const ClipGuard&) = delete;

 private:
  TCustomDIBX* s_;
  TRect saved_;
};

// Non-negative remainder.
inline int64_t Mod(int64_t a, int64_t n) {
  const int64_t r = a % n;
  return r < 0 ? r + n : r;
}

}  // namespace mira::detail
