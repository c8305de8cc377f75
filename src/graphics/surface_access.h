// Internal helpers of the drawing operations: locked row access, argument checks, clamping of
// alpha arguments and the copy that makes drawing a surface onto itself safe.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

#include "graphics/dibx.h"

namespace mira::detail {

// Lock of a whole surface for the time of one operation; unlocks also when drawing throws.
class LockedRows {
 public:
  explicit LockedRows(TCustomDIBX* s) : s_(s) {
    if (s_) {
      base_ = s_->Lock(0, 0);
      pitch_ = s_->Pitch();
    }
  }
  ~LockedRows() {
    if (s_) s_->Unlock();
  }
  LockedRows(const LockedRows&) = delete;
  LockedRows& operator=(const LockedRows&) = delete;

  explicit operator bool() const { return base_ != nullptr; }
  uint8_t* Row(int y) const { return base_ + ptrdiff_t(y) * pitch_; }
  uint32_t* Px32(int x, int y) const { return reinterpret_cast<uint32_t*>(Row(y)) + x; }
  uint8_t* Px8(int x, int y) const { return Row(y) + x; }

 private:
  TCustomDIBX* s_ = nullptr;
  uint8_t* base_ = nullptr;
  ptrdiff_t pitch_ = 0;
};

// Throw EDataError naming the operation when a surface has the wrong format.
void Require32(const TCustomDIBX* s, const char* operation);
void RequireBits(const TCustomDIBX* s, int bits, const char* operation);

// Alpha arguments outside the range an operation accepts are clamped to it (negative: nothing).
inline int ClampAlpha(int alpha, int max) { return std::clamp(alpha, 0, max); }

// True when r lies inside the surface (the condition for reading masks and 1/4-bit sources).
inline bool InsideSurface(const TRect& r, const TCustomDIBX* s) {
  return r.Left >= 0 && r.Top >= 0 && r.Right <= s->Width() && r.Bottom <= s->Height() && !r.Empty();
}

// When a surface is drawn onto itself (as source or mask), drawing reads from a copy so that
// rows already written are not read again.
std::unique_ptr<TDIBX> CopyIfAliased(TCustomDIBX*& source, const TCustomDIBX* dest);

// The four strips of a frame: top and bottom span the whole width; the side strips only exist
// when there is room between them.
void FrameStrips(const TRect& R, int W, const std::function<void(const TRect&)>& fill);

// The key test of a source: keyed is false for a key of -1, which never matches.
struct KeyTest {
  bool keyed = false;
  uint32_t key = 0;
};
inline KeyTest KeyOf(const TCustomDIBX* source, bool transparent) {
  return KeyTest{transparent && source->ColorKey != -1, uint32_t(source->ColorKey)};
}

}  // namespace mira::detail
