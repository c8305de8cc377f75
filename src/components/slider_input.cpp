// The slider's and scroll bar's mouse and keys: hover states, the thumb drag, held step buttons
// and track presses with their auto-repeat, and the arrow keys.
#include <algorithm>
#include <cmath>

#include "components/rime_collection.h"
#include "components/slider.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"

namespace mira {

namespace {

constexpr int32_t kRepeatDelay = 300;     // ms from a press to the first repeat
constexpr int32_t kRepeatInterval = 50;   // ms between repeats

// The mask of a cached picture at (x, y); a point outside the picture is not on it.
bool MaskAllows(const TRimeItem* item, int64_t x, int64_t y) {
  if (!item || item->Count() == 0 || !item->Frame(0).Mask) return true;
  const TDIBX& m = *item->Frame(0).Mask;
  if (x < 0 || y < 0 || x >= m.Width() || y >= m.Height()) return false;
  return m.GetPixel(int(x), int(y)) > 127;
}

}  // namespace

int32_t TMiraSlider::PointerAlong() {
  TMiraBase* base = GetBase();
  if (!base) return 0;
  return vertical() ? base->MouseY : base->MouseX;
}

bool TMiraSlider::OnPart(EPart part) {
  TMiraBase* base = GetBase();
  if (!base) return false;
  const int64_t mx = base->MouseX, my = base->MouseY;
  switch (part) {
    case kThumb: {
      if (thumb_w_ <= 0 || thumb_h_ <= 0) return false;
      const TRect r = ThumbRect();
      return Contains(r, int32_t(mx), int32_t(my)) && (!capture_mask_ || MaskAllows(thumb_item_, mx - r.Left, my - r.Top));
    }
    case kTrack: {
      const TRect r = TrackRect();
      if (!Contains(r, int32_t(mx), int32_t(my))) return false;
      // A track longer than its picture (BarSize) repeats it: the mask repeats with it.
      const int32_t cw = track_item_ ? track_item_->Width / 2 : 0, ch = track_item_ ? track_item_->Height : 0;
      if (cw <= 0 || ch <= 0) return false;
      return MaskAllows(track_item_, (mx - r.Left) % cw, (my - r.Top) % ch);
    }
    default: {
      const int32_t i = part == kButton0 ? 0 : 1;
      if (button_w_ <= 0 || button_h_ <= 0) return false;
      const TRect r = ButtonRect(i);
      return Contains(r, int32_t(mx), int32_t(my)) &&
             MaskAllows(button_item_, mx - r.Left + int64_t(i) * 3 * button_w_, my - r.Top);
    }
  }
}

bool TMiraSlider::Hovered(EPart part) { return IgnoreMouse() != IM_ALL && !paused_ && OnPart(part); }

void TMiraSlider::SetState(int32_t& state, int32_t v) {
  if (state == v) return;
  state = v;
  Invalidate();
}

void TMiraSlider::UpdateHover() {
  const bool live = Range() > 0;
  SetState(thumb_state_, live && Hovered(kThumb) ? 1 : 0);
  SetState(button_state_[0], live && Hovered(kButton0) ? 1 : 0);
  SetState(button_state_[1], live && Hovered(kButton1) ? 1 : 0);
}

void TMiraSlider::Capture() {
  if (TMiraBase* base = GetBase()) {
    base->CaptureFlags |= TMiraBase::CAPTURE_LEFT;
    base->LeftClickPrev = 0;
  }
}

// A divisor (track length, or the thumb's range on a scroll bar) of 0 or less leaves the value as
// it is. The vertical slider measures from the track's bottom edge, the point where its thumb
// centre stands at Min, so that grabbing the thumb without moving keeps the value.
void TMiraSlider::ValueFromPointer() {
  TMiraBase* base = GetBase();
  if (!base) return;
  const TRect tr = TrackRect();
  int64_t den, num;
  if (IsScrollbar()) {
    den = !vertical() ? int64_t(track_w_) - thumb_w_ : int64_t(track_h_) - thumb_h_;
    num = int64_t(PointerAlong()) - (!vertical() ? tr.Left : tr.Top) - grab_offset_;
  } else if (!vertical()) {
    den = track_w_;
    num = int64_t(base->MouseX) - tr.Left - grab_offset_;
  } else {
    den = track_h_;
    num = int64_t(tr.Top) + track_h_ + grab_offset_ - base->MouseY;
  }
  if (den <= 0) return;
  const double step = std::clamp(std::nearbyint(double(Range()) / double(den) * double(num)), -0x1p62, 0x1p62);
  SetValue(int64_t(min_) + int64_t(step));
}

void TMiraSlider::MouseMove() {
  if (drag_mode_ == 0) UpdateHover();
  else if (drag_mode_ == 1) ValueFromPointer();
  TMiraControl::MouseMove();
}

void TMiraSlider::MouseLeave(TMiraControl* next) {
  if (drag_mode_ == 0) {
    SetState(thumb_state_, 0);
    SetState(button_state_[0], 0);
    SetState(button_state_[1], 0);
  }
  TMiraControl::MouseLeave(next);
}

void TMiraSlider::LButtonDown() {
  TMiraControl::LButtonDown();
  if (drag_mode_ != 0 || (IgnoreMouse() != IM_NONE && IgnoreMouse() != IM_RCLICK) || Range() < 1) return;
  // The press acts on the part under the pointer even when it arrived in the same frame as the
  // move that brought the pointer there.
  UpdateHover();
  const bool vert = vertical();
  if (thumb_state_ == 1) {
    PostEvent(PR_ONHOLD);
    Capture();
    const TRect r = ThumbRect();
    const int32_t start = vert ? r.Top : r.Left, len = vert ? thumb_h_ : thumb_w_;
    grab_offset_ = Clamp32(int64_t(PointerAlong()) - start - (IsScrollbar() ? 0 : len / 2));
    SetState(thumb_state_, 2);
    drag_mode_ = 1;
  } else if (button_state_[0] == 1 || button_state_[1] == 1) {
    const int32_t i = button_state_[0] == 1 ? 0 : 1;
    StepBy(int64_t(small_change_) * ButtonStep(i));
    Capture();
    SetState(button_state_[size_t(i)], 2);
    repeat_countdown_ = kRepeatDelay;
    drag_mode_ = 2 + i;
  } else if (OnPart(kTrack)) {
    if (!IsScrollbar()) {
      PostEvent(PR_ONHOLD);
      SetState(thumb_state_, 2);
      drag_mode_ = 1;
      grab_offset_ = 0;
      ValueFromPointer();
    } else {
      track_pressed_ = true;
      repeat_countdown_ = kRepeatDelay;
      const TRect r = ThumbRect();
      drag_mode_ = (vert ? r.Top : r.Left) < PointerAlong() ? 5 : 4;
      StepBy(int64_t(LargeStep()) * (drag_mode_ == 4 ? -1 : 1));
      Invalidate();
    }
    Capture();
  }
}

void TMiraSlider::CaptureStep() {
  if (drag_mode_ < 2) return;
  repeat_countdown_ -= frame_ms_;
  if (repeat_countdown_ > 0) return;
  repeat_countdown_ += kRepeatInterval;
  if (drag_mode_ <= 3) {
    const int32_t i = drag_mode_ - 2;
    SetState(button_state_[size_t(i)], OnPart(i == 0 ? kButton0 : kButton1) ? 2 : 0);
    if (button_state_[size_t(i)] == 2) StepBy(int64_t(small_change_) * ButtonStep(i));
    return;
  }
  // The track repeats until the thumb covers the pointer.
  const TRect r = ThumbRect();
  const int64_t p = PointerAlong();
  const int64_t start = vertical() ? r.Top : r.Left, end = vertical() ? r.Bottom : r.Right;
  const bool go = OnPart(kTrack) && (drag_mode_ == 4 ? p < start : p >= end);
  if (go) StepBy(int64_t(LargeStep()) * (drag_mode_ == 4 ? -1 : 1));
  if (track_pressed_ != go) {
    track_pressed_ = go;
    Invalidate();
  }
}

void TMiraSlider::LButtonUp() {
  TMiraControl::LButtonUp();
  if (drag_mode_ < 1 || drag_mode_ > 5) return;
  if (drag_mode_ == 1) PostEvent(PR_ONRELEASE);
  drag_mode_ = 0;
  if (track_pressed_) track_pressed_ = false, Invalidate();
  UpdateHover();
}

void TMiraSlider::KeyRepeatEvent() {
  const bool bar = IsScrollbar();
  int32_t raise = 39, lower = 37;  // Right, Left
  if (vertical()) raise = bar ? 40 : 38, lower = bar ? 38 : 40;
  TMiraBaseList* scene = Owner();
  const int32_t v = ClampedValue();
  if (scene && scene->WasKeyTriggered(raise) && v < max_) {
    SetValue(std::min<int64_t>(max_, int64_t(v) + small_change_));
  } else if (scene && scene->WasKeyTriggered(lower) && min_ < v) {
    SetValue(std::max<int64_t>(min_, int64_t(v) - small_change_));
  }
  TMiraControl::KeyRepeatEvent();
}

}  // namespace mira
