/*
 * Gives one control a view of each frame of a cached picture, plus the clock of a list that
 * animates itself. Load acquires the item for owner_ and wraps its frames. Clear drops the views
 * before it releases the item, because each view points into the item's frames. Select and Advance
 * keep CurrentIndex and Remaining. A frame is left once Remaining falls below 1.
 */
#include "components/image_list.h"

#include <algorithm>

namespace mira {

namespace {

// Delays come from files: sums saturate instead of wrapping.
int32_t Sum(int64_t a, int64_t b) { return int32_t(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }

}  // namespace

void TMiraImageData::SetBrightness(int32_t b) {
  if (b == brightness_) return;
  brightness_ = b;
  // Brightness 0 shows the cached surface, so the tinted copy is freed.
  if (b == 0) {
    tinted_.reset();
    return;
  }
  TDIBX& src = frame_->Surface;
  if (!tinted_) tinted_ = std::make_unique<TDIBX>();
  tinted_->SetSize(src.Width(), src.Height(), src.BitCount());
  // The magnitude is held to 255 and spread over three channels: b = -40 gives the grey 40 *
  // 0x010101 = 0x282828, which is subtracted.
  const uint32_t grey = uint32_t(tinted_->ColorToPixel(int32_t(uint32_t(std::min(std::abs(b), 255)) * 0x010101u)));
  auto adjust = [&](const TRect& r) {
    if (b > 0) tinted_->FillRectAdd(r, grey);
    else tinted_->FillRectSub(r, grey);
  };
  tinted_->ColorKey = -1;
  if (frame_->KeyColor != -1 && !src.IsEmpty()) {
    // The key must follow the pixels it marks through the same adjustment.
    tinted_->SetPixel(0, 0, uint32_t(src.ColorKey));
    adjust(Rect(0, 0, 1, 1));
    tinted_->ColorKey = int32_t(tinted_->GetPixel(0, 0));
  }
  tinted_->Assign(&src);
  adjust(Rect(0, 0, tinted_->Width(), tinted_->Height()));
}

void TMiraImageList::Load(std::string_view file, bool trimmed, bool masked) {
  Clear();
  item_ = RimeCollection().Acquire(owner_, file, trimmed, masked);
  for (auto& f : item_->Frames) data_.push_back(std::make_unique<TMiraImageData>(f.get()));
  CurrentIndex = 0;
  // The +1 keeps a frame on screen for its whole delay: with delay 100, Remaining starts at 101,
  // and after 100 ms it is 1, which is not yet below 1.
  Remaining = data_.empty() ? 0 : Sum(Delay(0), 1);
}

void TMiraImageList::Clear() {
  data_.clear();
  if (item_) RimeCollection().Release(item_, owner_);
  item_ = nullptr;
}

void TMiraImageList::Select(int32_t i) {
  if (data_.empty()) return;
  CurrentIndex = std::clamp(i, 0, Count() - 1);
  Remaining = Sum(Delay(CurrentIndex), 1);
}

bool TMiraImageList::Advance(int32_t frame_ms) {
  // A single frame never advances.
  if (Count() <= 1) return false;
  const int32_t old = CurrentIndex;
  Remaining = Sum(Remaining, -int64_t(frame_ms));
  // Overshoot carries over to the next frame: with delays 50 and 30 and Remaining 51, a 60 ms step
  // gives -9, so the loop moves to frame 1 with -9 + 30 = 21. Wrapping to frame 0 resets Remaining
  // to Delay(0), with no carry and no +1, and ends the loop.
  while (Remaining < 1) {
    CurrentIndex = (CurrentIndex + 1) % Count();
    if (CurrentIndex == 0) {
      Remaining = Delay(0);
      break;
    }
    Remaining = Sum(Remaining, Delay(CurrentIndex));
  }
  return CurrentIndex != old;
}

}  // namespace mira
