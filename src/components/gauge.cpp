/*
 * Draws a bar gauge from an image shared through RimeCollection: the image's left cell is tiled as
 * the bar and its right cell as the lag. SetValue chooses the animation. A drop shows the lost
 * part as a lag that waits duration_ ms and then shrinks, and a rise grows the bar. Update moves
 * either animation at Range() per delay_ ms, and Finish ends it at the clamped value. Loading sets
 * the fields directly and resets the animation.
 */
#include "components/gauge.h"

#include <algorithm>
#include <cmath>

#include "components/rime_collection.h"
#include "data/encodings.h"
#include "data/stream_check.h"
#include "graphics/dibx.h"

namespace mira {

namespace {

int32_t Trunc32(double v) { return int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX))); }

}  // namespace

TMiraGauge::~TMiraGauge() {
  if (item_) RimeCollection().Release(item_, this);
}

// When min exceeds max the value reads as min; otherwise it is held to the range.
int32_t TMiraGauge::ClampedValue() const { return min_ > max_ ? min_ : std::clamp(value_, min_, max_); }

void TMiraGauge::SetValue(int32_t v) {
  if (v == value_) return;
  const int32_t old = ClampedValue();
  value_ = v;
  const int32_t now = ClampedValue();
  // For example, with a range of 0..100 a change from 80 to 50 shows the bar at 50 with a lag of
  // 30. A change from 50 to 80 grows the bar from the value now shown.
  if (now < old) {
    display_value_ = now;
    lag_ = Clamp32(int64_t(old) - now);
    anim_pos_ = lag_;
    hold_countdown_ = duration_;
    anim_mode_ = kLagShrinking;
  } else {
    lag_ = 0;
    anim_pos_ = display_value_;
    anim_mode_ = kBarGrowing;
  }
  Invalidate();
}

void TMiraGauge::Finish() {
  display_value_ = ClampedValue();
  lag_ = 0;
  anim_mode_ = kIdle;
  Invalidate();
}

bool TMiraGauge::Update(int32_t frame_ms) {
  const bool scrap = TMiraControl::Update(frame_ms);
  // Speed is in units per ms, so the whole Range() takes delay_ ms: a range of 100 over 500 ms
  // gives 0.2, or 3.2 per 16 ms frame. A delay or range of zero or less finishes the animation at
  // once.
  const double speed = delay_ > 0 && Range() > 0 ? double(Range()) / delay_ : 0;
  if (anim_mode_ == kLagShrinking) {
    // The lag stays at full length until the duration_ ms hold runs out.
    if (hold_countdown_ > 0) {
      hold_countdown_ -= frame_ms;
    } else if (speed > 0) {
      anim_pos_ -= speed * frame_ms;
      lag_ = Trunc32(anim_pos_);
      if (lag_ < 1) Finish();
      Invalidate();
    } else {
      Finish();
    }
  } else if (anim_mode_ == kBarGrowing) {
    if (speed > 0) {
      anim_pos_ += speed * frame_ms;
      display_value_ = Trunc32(anim_pos_);
      // Finish sets display_value_ to the clamped value, so a step past the target within a frame
      // is never drawn.
      if (display_value_ >= ClampedValue()) Finish();
      Invalidate();
    } else {
      Finish();
    }
  }
  return scrap;
}

void TMiraGauge::SetSource(const std::string& name) {
  if (name == source_) return;
  source_ = name;
  // The old image is released before the new one is acquired. An empty name leaves no image and a
  // size of zero.
  if (item_) RimeCollection().Release(item_, this);
  item_ = name.empty() ? nullptr : RimeCollection().Acquire(this, name, false, false);
  Resize();
}

void TMiraGauge::Resize() {
  // The image holds two cells side by side, so a cell is half its width. A positive bar size
  // replaces the length along the gauge, which is the height when vertical.
  bar_w_ = item_ ? item_->Width / 2 : 0;
  bar_h_ = item_ ? item_->Height : 0;
  if (bar_size_ > 0) (orientation_ == 1 ? bar_h_ : bar_w_) = bar_size_;
  // Invalidated both before and after the size change, so the old area and the new area both
  // repaint.
  Invalidate();
  TMiraControl::SetIntProp(PR_WIDTH, bar_w_);
  TMiraControl::SetIntProp(PR_HEIGHT, bar_h_);
  Invalidate();
}

// The bar measures DisplayValue itself (not DisplayValue - Min), as games are drawn with it; the
// bar and the lag are held inside the gauge's rectangle, so that a value beyond the range never
// paints outside the area the gauge repaints.
void TMiraGauge::Draw() {
  TCustomDIBX* target = GetSurface();
  const int32_t W = Width(), H = Height();
  if (!target || W <= 0 || H <= 0 || !item_ || item_->Count() == 0) return;
  const TRect bounds = GetBoundsRect();
  if (Intersect(bounds, target->DrawableRect()).Empty()) return;
  const int32_t cw = item_->Width / 2, ch = item_->Height;
  const int64_t range = Range();
  const bool vert = orientation_ == 1;
  const int64_t length = vert ? H : W;
  int64_t bar = 0, lag = 0;
  if (range > 0) {
    // Both lengths are rounded from length × value / range. For 200 pixels, range 100, shown value
    // 50 and lag 30, this gives a bar of 100 and a lag of 60. The lag is cut to what the bar
    // leaves.
    bar = std::clamp<int64_t>(int64_t(std::nearbyint(double(length) * display_value_ / double(range))), 0, length);
    lag = std::clamp<int64_t>(int64_t(std::nearbyint(double(length) * lag_ / double(range))), 0, length - bar);
  }
  // Only an alpha from 1 to 511 draws.
  if (cw > 0 && ch > 0 && alpha_ > 0 && alpha_ < 512) {
    const TRimeItemFrame& f = item_->Frame(0);
    const int64_t X = bounds.Left, Y = bounds.Top;
    auto tile = [&](int64_t x, int64_t y, int64_t w, int64_t h, int32_t cell, int32_t py, int32_t px) {
      TileCell(f, *target, BoundsRect(Clamp32(x), Clamp32(y), Clamp32(w), Clamp32(h)), alpha_, vert && reverse_,
               !vert && reverse_, py, px, BoundsRect(cell * cw, 0, cw, ch));
    };
    if (!vert) {
      if (bar > 0) tile(reverse_ ? X + W - bar : X, Y, bar, ch, 0, 0, 0);
      // The lag follows the bar, and lies to the bar's left when reversed; it is passed bar as its
      // horizontal phase.
      if (lag > 0) tile(reverse_ ? X + W - bar - lag : X + bar, Y, lag, ch, 1, 0, int32_t(bar));
    } else {
      // Vertically the bar rises from the bottom, or hangs from the top when reversed. The
      // vertical phase ch - bar % ch is 5 for cells 10 high and a bar of 25.
      if (bar > 0) tile(X, reverse_ ? Y : Y + H - bar, cw, bar, 0, int32_t(ch - bar % ch), 0);
      if (lag > 0) tile(X, reverse_ ? Y + bar : Y + H - bar - lag, cw, lag, 1, int32_t(ch - (bar + lag) % ch), 0);
    }
  }
  TMiraControl::Draw();
}

int32_t TMiraGauge::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_MIN: return min_;
    case PR_MAX: return max_;
    // PR_VALUE reads the clamped value, while the saved record holds the raw value_.
    case PR_VALUE: return ClampedValue();
    case PR_ALPHA: return alpha_;
    case PR_ORIENTATION: return orientation_;
    case PR_DELAY: return delay_;
    case PR_DURATION: return duration_;
    case PR_BARSIZE: return bar_size_;
    default: return TMiraControl::GetIntProp(index);
  }
}

void TMiraGauge::SetIntProp(int32_t index, int32_t value) {
  switch (index) {
    case PR_VALUE: SetValue(value); break;
    case PR_MIN: case PR_MAX: {
      int32_t& field = index == PR_MIN ? min_ : max_;
      if (field == value) return;
      field = value;
      // A new range drops the lag and shows the clamped value without animating.
      lag_ = 0;
      display_value_ = ClampedValue();
      Invalidate();
      break;
    }
    case PR_ALPHA:
      if (alpha_ != value) alpha_ = value, Invalidate();
      break;
    case PR_ORIENTATION:
      // The orientation is kept as one byte, so only the low eight bits of the value count.
      if (orientation_ != uint8_t(value)) orientation_ = uint8_t(value), Resize();
      break;
    case PR_BARSIZE:
      if (bar_size_ != value) bar_size_ = value, Resize();
      break;
    // A new delay takes effect at the next Update, and a new duration at the next drop.
    case PR_DELAY: delay_ = value; break;
    case PR_DURATION: duration_ = value; break;
    default: TMiraControl::SetIntProp(index, value);
  }
}

bool TMiraGauge::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_PAUSED: return paused_;
    case PR_REVERSE: return reverse_;
    case PR_PLAYING: return anim_mode_ != kIdle;
    default: return TMiraControl::GetFlagProp(index);
  }
}

void TMiraGauge::SetFlagProp(int32_t index, bool value) {
  switch (index) {
    case PR_PAUSED: paused_ = value; break;
    case PR_REVERSE:
      if (reverse_ != value) reverse_ = value, Invalidate();
      break;
    case PR_PLAYING: break;
    default: TMiraControl::SetFlagProp(index, value);
  }
}

std::string TMiraGauge::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_SOURCE: return source_;
    case PR_ONIDLE: return on_idle_;
    default: return TMiraControl::GetStrProp(index);
  }
}

void TMiraGauge::SetStrProp(int32_t index, const std::string& value) {
  switch (index) {
    case PR_SOURCE: SetSource(value); break;
    case PR_ONIDLE: on_idle_ = value; break;
    default: TMiraControl::SetStrProp(index, value);
  }
}

void TMiraGauge::SaveToStream(TStream& s) const {
  TMiraControl::SaveToStream(s);
  StreamWriteStr(s, source_);
  // The raw value_ is written, not the clamped one. LoadFromStream must read the fields in this
  // order.
  for (int32_t v : {min_, max_, value_, alpha_}) StreamWriteInt(s, v);
  StreamWriteBool(s, paused_);
  s.Write(&orientation_, 1);
  StreamWriteInt(s, delay_);
  StreamWriteInt(s, duration_);
  StreamWriteBool(s, reverse_);
  StreamWriteStr(s, on_idle_);
  StreamWriteInt(s, bar_size_);
}

void TMiraGauge::LoadFromStream(TStream& s, int32_t version) {
  TMiraControl::LoadFromStream(s, version);
  SetSource(CheckedReadStr(s));
  for (int32_t* v : {&min_, &max_, &value_, &alpha_}) *v = CheckedReadInt(s);
  paused_ = CheckedReadByte(s) != 0;
  orientation_ = CheckedReadByte(s);
  delay_ = CheckedReadInt(s);
  duration_ = CheckedReadInt(s);
  reverse_ = CheckedReadByte(s) != 0;
  // on_idle_ is present from version 125 and bar_size_ from version 128; older records keep the
  // current values.
  if (version > 124) on_idle_ = CheckedReadStr(s);
  if (version > 127) bar_size_ = CheckedReadInt(s);
  Resize();  // the orientation and the bar size were read directly
  // The loaded value is shown at once, with no animation.
  anim_mode_ = kIdle;
  lag_ = 0;
  display_value_ = ClampedValue();
}

}  // namespace mira
