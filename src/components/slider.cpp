// The slider's and scroll bar's images, geometry, value, drawing, properties and records.
#include "components/slider.h"

#include <algorithm>
#include <cmath>

#include "components/rime_collection.h"
#include "data/encodings.h"
#include "data/stream_check.h"
#include "graphics/dibx.h"

namespace mira {

namespace {

// Frame 0 of a cached picture, or null when there is no picture or it has no frames; only this
// first frame is ever drawn.
const TRimeItemFrame* Frame0(const TRimeItem* item) { return item && item->Count() > 0 ? &item->Frame(0) : nullptr; }

// A cell rectangle of a picture cut into equal cells side by side.
TRect Cell(int32_t index, int32_t w, int32_t h) { return BoundsRect(Clamp32(int64_t(index) * w), 0, w, h); }

}  // namespace

// Each picture was acquired with this control as its user, so each is released the same way.
TMiraSlider::~TMiraSlider() {
  for (TRimeItem* item : {track_item_, thumb_item_, button_item_})
    if (item) RimeCollection().Release(item, this);
}

// Takes 64 bits so callers can pass sums that would overflow int32. An empty range answers Min:
// Min 10, Max 5 gives 10 for any input.
int32_t TMiraSlider::Clamp(int64_t v) const {
  if (min_ > max_) return min_;
  return int32_t(std::clamp<int64_t>(v, min_, max_));
}

// ---- images and geometry -------------------------------------------------------------------

void TMiraSlider::SetImage(int which, const std::string& name) {
  // which is 0 for the track, 1 for the thumb and 2 for the step buttons.
  std::string& field = which == 0 ? source_ : which == 1 ? thumb_source_ : button_source_;
  TRimeItem*& item = which == 0 ? track_item_ : which == 1 ? thumb_item_ : button_item_;
  // The same name returns early, so the picture is not acquired twice.
  if (field == name) return;
  field = name;
  if (item) RimeCollection().Release(item, this);
  item = nullptr;
  // An empty name leaves the part without a picture, and its size at 0.
  if (!name.empty()) item = RimeCollection().Acquire(this, name, false, false);
  const int32_t w = item ? item->Width : 0, h = item ? item->Height : 0;
  // The thumb picture holds three state cells side by side and the button picture six, three per
  // button: a 60-wide thumb picture gives 20-wide cells.
  if (which == 1) thumb_w_ = w / 3, thumb_h_ = h;
  if (which == 2) button_w_ = w / 6, button_h_ = h;
  if (which == 0) TrackSize();
  Resize();
}

void TMiraSlider::TrackSize() {
  // The track picture holds two cells side by side, so the track is half the picture wide.
  track_w_ = track_item_ ? track_item_->Width / 2 : 0;
  track_h_ = track_item_ ? track_item_->Height : 0;
  // A BarSize above 0 replaces the length along the slider's axis; the cross size stays the
  // picture's.
  if (bar_size_ > 0) (vertical() ? track_h_ : track_w_) = bar_size_;
}

void TMiraSlider::Resize() {
  int64_t w = 0, h = 0;
  // Without a track that has area, the control shrinks to 0×0.
  if (track_w_ > 0 && track_h_ > 0) {
    const bool bar = IsScrollbar();
    if (!vertical()) {
      // Track 100, thumb 20 and buttons 16 wide: a slider is 100 + 20 + 32 = 152 wide, because its
      // thumb overhangs both track ends by half; a scroll bar is 132.
      w = int64_t(track_w_) + (bar ? 0 : thumb_w_) + 2 * int64_t(button_w_);
      h = std::max({track_h_, thumb_h_, button_h_});
    } else {
      w = std::max({track_w_, thumb_w_, button_w_});
      h = int64_t(track_h_) + (bar ? 0 : thumb_h_) + 2 * int64_t(button_h_);
    }
  }
  Invalidate();
  // The base setter is called directly, bypassing this class's SetIntProp.
  TMiraControl::SetIntProp(PR_WIDTH, Clamp32(w));
  TMiraControl::SetIntProp(PR_HEIGHT, Clamp32(h));
  UpdateThumbOffset();
  Invalidate();
}

void TMiraSlider::UpdateThumbOffset() {
  // The thumb's distance from the track start is the value's share of the range times the usable
  // length, rounded: Min 0, Max 10, value 3 and a 100-long track give 30; a scroll bar with a 20
  // thumb uses 80 and gives 24. An empty range or length gives 0.
  const int64_t range = Range();
  int64_t len = !vertical() ? track_w_ : track_h_;
  if (IsScrollbar()) len -= !vertical() ? thumb_w_ : thumb_h_;
  int32_t offset = 0;
  if (range > 0 && len > 0)
    offset = Clamp32(int64_t(std::nearbyint(double(int64_t(ClampedValue()) - min_) / double(range) * double(len))));
  // Redraws only when the rounded offset moves.
  if (offset == thumb_offset_) return;
  thumb_offset_ = offset;
  Invalidate();
}

TRect TMiraSlider::TrackRect() {
  const int64_t x = GetScreenX(), y = GetScreenY(), w = Width(), h = Height();
  int64_t l, t;
  if (!vertical()) {
    // A slider's track starts half a thumb in, so the thumb centre can reach both ends; across the
    // axis the track is centred.
    l = x + button_w_ + (IsScrollbar() ? 0 : thumb_w_ / 2);
    t = y + (h - track_h_) / 2;
  } else {
    l = x + (w - track_w_) / 2;
    t = y + button_h_ + (IsScrollbar() ? 0 : thumb_h_ / 2);
  }
  return BoundsRect(Clamp32(l), Clamp32(t), track_w_, track_h_);
}

TRect TMiraSlider::ThumbRect() {
  const int64_t x = GetScreenX(), y = GetScreenY(), w = Width(), h = Height();
  int64_t l, t;
  if (!vertical()) {
    // The thumb's left edge sits offset past the left button; on a slider its centre then lands
    // offset into the track.
    l = x + button_w_ + thumb_offset_;
    t = y + (h - thumb_h_) / 2;
  } else {
    l = x + (w - thumb_w_) / 2;
    // A vertical slider counts from the track's bottom, so Min puts the thumb at the bottom; a
    // scroll bar counts down from the top.
    t = y + button_h_ + (IsScrollbar() ? thumb_offset_ : int64_t(track_h_) - thumb_offset_);
  }
  return BoundsRect(Clamp32(l), Clamp32(t), thumb_w_, thumb_h_);
}

TRect TMiraSlider::ButtonRect(int32_t index) {
  const int64_t x = GetScreenX(), y = GetScreenY(), w = Width(), h = Height();
  int64_t l, t;
  if (!vertical()) {
    // Button 0 sits at the left or top end, button 1 at the right or bottom.
    l = index == 0 ? x : x + w - button_w_;
    t = y + (h - button_h_) / 2;
  } else {
    l = x + (w - button_w_) / 2;
    t = index == 0 ? y : y + h - button_h_;
  }
  return BoundsRect(Clamp32(l), Clamp32(t), button_w_, button_h_);
}

int32_t TMiraSlider::ButtonStep(int32_t index) const {
  // Button 0 lowers and button 1 raises, swapped when ButtonStepsReversed.
  const int32_t step = index == 0 ? -1 : 1;
  return ButtonStepsReversed() ? -step : step;
}

// ---- value ---------------------------------------------------------------------------------

void TMiraSlider::SetValue(int64_t v) {
  // Compared against the clamped value, so a push past Max while already at Max posts nothing: Min
  // 0, Max 10, value 10, SetValue(15) returns early.
  const int32_t next = Clamp(v);
  if (next == ClampedValue()) return;
  value_ = next;
  UpdateThumbOffset();
  // The handler receives the new value as decimal text.
  PostEvent(PR_ONNOTIFY, {std::to_string(next)});
}

// ---- drawing -------------------------------------------------------------------------------

void TMiraSlider::Draw() {
  TCustomDIBX* target = GetSurface();
  // Nothing to do without a target, without area, or when the control lies outside what the target
  // can show.
  if (!target || Width() <= 0 || Height() <= 0) return;
  if (Intersect(GetBoundsRect(), target->DrawableRect()).Empty()) return;
  DrawParts(*target);
  TMiraControl::Draw();
}

void TMiraSlider::DrawParts(TCustomDIBX& target) {
  const TRimeItemFrame* track = Frame0(track_item_);
  // Alpha 0 or less draws nothing, and 512 or more lies beyond DrawCell's range; without a track
  // picture the thumb and buttons are skipped as well.
  if (!track || alpha_ <= 0 || alpha_ >= 512) return;
  // Cells come from the picture size, not from track_w_/track_h_, which BarSize may have
  // stretched; the tile helper repeats the cell over the longer track.
  const int32_t cw = track_item_->Width / 2, ch = track_item_->Height;
  const TRect tr = TrackRect();
  const int32_t L = tr.Left, T = tr.Top, off = thumb_offset_;
  auto tile = [&](int64_t x, int64_t y, int64_t w, int64_t h, int32_t cell, int32_t py, int32_t px) {
    if (w > 0 && h > 0)
      TileCell(*track, target, BoundsRect(Clamp32(x), Clamp32(y), Clamp32(w), Clamp32(h)), alpha_, false, false, py,
               px, Cell(cell, cw, ch));
  };
  if (cw > 0 && ch > 0) {
    if (!IsScrollbar() && !vertical()) {
      // Horizontal slider: cell 1 runs from the track start to the value point and cell 0 after
      // it, phased by off so the pattern continues across the join.
      tile(L, T, off, track_h_, 1, 0, 0);
      tile(int64_t(L) + off, T, int64_t(track_w_) - off, track_h_, 0, 0, off);
    } else if (!IsScrollbar()) {
      // The pattern is anchored at the track's bottom edge.
      tile(L, int64_t(T) + track_h_ - off, cw, off, 1, ch - off % ch, 0);
      // Phase ch - track_h_ % ch puts a cell edge on the track's bottom: a 100 track with 16 cells
      // gives phase 12, so edges fall 4, 20, … 100 rows down. The part above uses ch - off % ch
      // the same way; Mod turns a phase of ch into 0.
      tile(L, T, cw, int64_t(track_h_) - off, 0, ch - track_h_ % ch, 0);
    } else {
      // While the track is held, the part between the thumb and the pressed end shows cell 1.
      const bool pressed = (drag_mode_ == 4 || drag_mode_ == 5) && track_pressed_;
      const int64_t len = !vertical() ? track_w_ : track_h_;
      // While pressed, the split lies at the thumb centre, half a thumb past the offset; otherwise
      // s is the whole track, the second piece is empty and only cell 0 shows.
      const int64_t s = pressed ? (!vertical() ? thumb_w_ : thumb_h_) / 2 + int64_t(off) : len;
      // Mode 4 (press at or before the thumb's start) fills the piece up to the split with cell 1;
      // mode 5 fills the piece after it.
      const int32_t f = pressed && drag_mode_ == 4 ? 1 : 0;
      if (!vertical()) {
        tile(L, T, s, ch, f, 0, 0);
        // The second piece is phased by s, keeping the pattern continuous across the split.
        tile(L + s, T, len - s, ch, 1 - f, 0, int32_t(s));
      } else {
        tile(L, T, cw, s, f, 0, 0);
        tile(L, T + s, cw, len - s, 1 - f, int32_t(s), 0);
      }
    }
  }
  const TRimeItemFrame* thumb = Frame0(thumb_item_);
  // The thumb is hidden while the range is empty; its cell is its state: 0 idle, 1 hovered, 2
  // held.
  if (thumb && thumb_w_ > 0 && thumb_h_ > 0 && Range() > 0) {
    const TRect r = ThumbRect();
    DrawCell(*thumb, target, r.Left, r.Top, alpha_, false, false, Cell(thumb_state_, thumb_w_, thumb_h_));
  }
  const TRimeItemFrame* buttons = Frame0(button_item_);
  if (buttons && button_w_ >= 1 && button_h_ >= 1) {
    for (int32_t i = 0; i < 2; ++i) {
      // Button i uses cells 3i to 3i + 2 by state, so button 1 in state 2 draws cell 5.
      const TRect r = ButtonRect(i);
      DrawCell(*buttons, target, r.Left, r.Top, alpha_, false, false,
               Cell(button_state_[size_t(i)] + 3 * i, button_w_, button_h_));
    }
  }
}

bool TMiraSlider::Update(int32_t frame_ms) {
  // Kept for CaptureStep, which counts the auto-repeat delay down by it.
  frame_ms_ = frame_ms;
  return TMiraControl::Update(frame_ms);
}

// ---- properties ----------------------------------------------------------------------------

int32_t TMiraSlider::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_MIN: return min_;
    case PR_MAX: return max_;
    // Scripts read the clamped value; value_ itself may lie outside the range.
    case PR_VALUE: return ClampedValue();
    case PR_ALPHA: return alpha_;
    case PR_ORIENTATION: return orientation_;
    case PR_SMALLCHANGE: return small_change_;
    case PR_BARSIZE: return bar_size_;
    default: return TMiraControl::GetIntProp(index);
  }
}

// Writing PR_VALUE stores the value as written and posts nothing: OnNotify reports changes the
// player makes (drags, buttons, keys), so a handler that writes the value back cannot loop.
void TMiraSlider::SetIntProp(int32_t index, int32_t value) {
  switch (index) {
    case PR_MIN: case PR_MAX: case PR_VALUE: {
      // Min, Max and the raw value share one path. value_ stays unclamped, so a range widened
      // later shows the written value again.
      int32_t& field = index == PR_MIN ? min_ : index == PR_MAX ? max_ : value_;
      if (field == value) return;
      field = value;
      // A range that opens or closes shows or hides the thumb even where its offset stays.
      if (index != PR_VALUE) Invalidate();
      UpdateThumbOffset();
      break;
    }
    case PR_ALPHA:
      if (alpha_ != value) alpha_ = value, Invalidate();
      break;
    case PR_ORIENTATION: case PR_BARSIZE: {
      // An unchanged orientation or bar size returns before any relayout.
      if (index == PR_ORIENTATION ? orientation_ == uint8_t(value) : bar_size_ == value) return;
      if (index == PR_ORIENTATION) orientation_ = uint8_t(value);
      else bar_size_ = value;
      // The track size depends on both; the control's size and the thumb's place follow from it.
      TrackSize();
      Resize();
      break;
    }
    case PR_SMALLCHANGE: small_change_ = value; break;
    default: TMiraControl::SetIntProp(index, value);
  }
}

bool TMiraSlider::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_PAUSED: return paused_;
    case PR_CAPTUREMASK: return capture_mask_;
    default: return TMiraControl::GetFlagProp(index);
  }
}

void TMiraSlider::SetFlagProp(int32_t index, bool value) {
  switch (index) {
    case PR_PAUSED: paused_ = value; break;
    case PR_CAPTUREMASK: capture_mask_ = value; break;
    default: TMiraControl::SetFlagProp(index, value);
  }
}

std::string TMiraSlider::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_SOURCE: return source_;
    case PR_THUMBSOURCE: return thumb_source_;
    case PR_BUTTONSOURCE: return button_source_;
    case PR_ONNOTIFY: return on_notify_;
    case PR_ONHOLD: return on_hold_;
    case PR_ONRELEASE: return on_release_;
    case PR_ONIDLE: return on_idle_;
    default: return TMiraControl::GetStrProp(index);
  }
}

void TMiraSlider::SetStrProp(int32_t index, const std::string& value) {
  switch (index) {
    // Image names go through SetImage, which swaps the cached picture and lays the control out
    // again.
    case PR_SOURCE: SetImage(0, value); break;
    case PR_THUMBSOURCE: SetImage(1, value); break;
    case PR_BUTTONSOURCE: SetImage(2, value); break;
    case PR_ONNOTIFY: on_notify_ = value; break;
    case PR_ONHOLD: on_hold_ = value; break;
    case PR_ONRELEASE: on_release_ = value; break;
    case PR_ONIDLE: on_idle_ = value; break;
    default: TMiraControl::SetStrProp(index, value);
  }
}

// ---- records -------------------------------------------------------------------------------

void TMiraSlider::SaveToStream(TStream& s) const {
  // This field order is the record format; LoadFromStream reads it back in the same order.
  TMiraControl::SaveToStream(s);
  StreamWriteStr(s, source_);
  StreamWriteStr(s, thumb_source_);
  StreamWriteStr(s, button_source_);
  for (int32_t v : {min_, max_, value_, small_change_, alpha_}) StreamWriteInt(s, v);
  StreamWriteBool(s, paused_);
  // The orientation is written as one raw byte.
  s.Write(&orientation_, 1);
  for (const std::string* h : {&on_notify_, &on_hold_, &on_release_, &on_idle_}) StreamWriteStr(s, *h);
  StreamWriteBool(s, capture_mask_);
  StreamWriteInt(s, bar_size_);
}

void TMiraSlider::LoadFromStream(TStream& s, int32_t version) {
  TMiraControl::LoadFromStream(s, version);
  SetImage(0, CheckedReadStr(s));
  SetImage(1, CheckedReadStr(s));
  SetImage(2, CheckedReadStr(s));
  // Min, Max and the value go straight into the fields, without OnNotify; Resize at the end
  // recomputes the thumb's place.
  for (int32_t* v : {&min_, &max_, &value_, &small_change_, &alpha_}) *v = CheckedReadInt(s);
  paused_ = CheckedReadByte(s) != 0;
  orientation_ = CheckedReadByte(s);
  for (std::string* h : {&on_notify_, &on_hold_, &on_release_, &on_idle_}) *h = CheckedReadStr(s);
  // Records of version 118 and before lack the capture flag, which then keeps its current value;
  // those up to 127 lack the bar size, which becomes 0.
  if (version > 118) capture_mask_ = CheckedReadByte(s) != 0;
  int32_t bar = 0;
  if (version > 127) bar = CheckedReadInt(s);
  // The orientation was read directly: the track's size follows it and the bar size.
  bar_size_ = bar;
  TrackSize();
  // A loaded control starts with no drag in progress.
  drag_mode_ = 0;
  Resize();
}

int32_t TMiraScrollbar::GetIntProp(int32_t index) const {
  return index == PR_LARGECHANGE ? large_change_ : TMiraSlider::GetIntProp(index);
}

void TMiraScrollbar::SetIntProp(int32_t index, int32_t value) {
  if (index == PR_LARGECHANGE) large_change_ = value;
  else TMiraSlider::SetIntProp(index, value);
}

void TMiraScrollbar::SaveToStream(TStream& s) const {
  TMiraSlider::SaveToStream(s);
  // The large step follows the whole slider record and is read for every version.
  StreamWriteInt(s, large_change_);
}

void TMiraScrollbar::LoadFromStream(TStream& s, int32_t version) {
  TMiraSlider::LoadFromStream(s, version);
  large_change_ = CheckedReadInt(s);
}

}  // namespace mira
