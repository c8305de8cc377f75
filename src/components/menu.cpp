/*
 * Runs the pop-up menu's life as a state machine driven frame by frame through anim_state_.
 * SetOpenState, Decide, right clicks and keys only set a state code, and each Update advances it
 * one step, resizing the menu and posting its opening and closing events through PostOwn.
 * open_state_ holds what was asked for, and anim_state_ holds what Update still has to do.
 * closing_ marks a menu on its way out: while it is set, the menu suppresses its other events and
 * refuses further close requests. The menu's properties and record fields come after the list
 * box's.
 */
#include "components/menu.h"

#include <algorithm>

#include "data/encodings.h"
#include "data/stream.h"
#include "scene/mira_base_list.h"

namespace mira {

void TMiraMenu::Created() {
  TMiraCustomListBox::Created();
  // The menu joins the scene's right-click closers once it exists; a menu with no owner is not
  // registered.
  if (Owner()) Owner()->AddRightClickCloser(this);
}

void TMiraMenu::PostOwn(int32_t prop) {
  // IsEventSuppressed answers closing_, so it is cleared for this one post and then restored. A
  // closing menu goes on suppressing everything else.
  const bool was = closing_;
  closing_ = false;
  PostEvent(prop);
  closing_ = was;
}

void TMiraMenu::SetHeightOnly(int32_t h) {
  // Only the height changes. A negative request is held at 0, and an unchanged height skips
  // SetBounds.
  if (h != Height()) SetBounds(Left(), Top(), Width(), std::max(h, 0));
}

void TMiraMenu::RefocusIfFocused() {
  // The focus is cleared only when this menu holds it, so another control's focus is left alone.
  if (TMiraBaseList* scene = Owner(); scene && scene->Focus() == this) scene->ClearFocus();
}

void TMiraMenu::SetOpenState(int32_t kind) {
  // Codes outside kOpen..kClosing are ignored.
  if (kind < kOpen || kind > kClosing) return;
  const auto settled = [](int32_t k) { return k == kOpening ? kOpen : k == kClosing ? kClosed : k; };
  // Requests are compared by the state they end in. Asking kOpen of a menu that is kOpening, or
  // kClosing of one already kClosed, does nothing, so a repeated request neither restarts nor cuts
  // short an animation.
  if (settled(kind) == settled(open_state_)) return;
  open_state_ = uint8_t(kind);
  switch (kind) {
    case kOpen:
      // Opening at once lays the list out and sends both opening events in this step. kOpening
      // leaves the layout and the events to Update's states 100 to 102.
      Relayout();
      anim_state_ = 0;
      PostOwn(PR_ONOPENING);
      PostOwn(PR_ONOPENED);
      break;
    case kOpening: anim_state_ = 100; break;
    case kClosed:
      // Closing at once neither sets closing_ nor reaches state 302, so the menu stays in the
      // scene at height 0. kClosing instead goes through state 200 and ends in 302.
      SetHeightOnly(0);
      anim_state_ = 0;
      RefocusIfFocused();
      PostOwn(PR_ONCLOSING);
      PostOwn(PR_ONCLOSED);
      break;
    case kClosing:
      anim_state_ = 200;
      RefocusIfFocused();
      break;
  }
}

void TMiraMenu::Decide() {
  TMiraCustomListBox::Decide();
  // With PR_AUTOSCRAP a decision closes the menu: state 300 posts both closing events without
  // shrinking and then waits in 302.
  if (autoscrap_) {
    closing_ = true;
    anim_state_ = 300;
  }
}

// Only a menu that is open or opening closes on a right click: a closed or closing one leaves
// the click to what lies under it.
bool TMiraMenu::CloseOnRightClick() {
  // A menu that is already closing, or that ignores the mouse in any way other than none or left
  // clicks, declines the right click.
  if (closing_ || (IgnoreMouse() != IM_NONE && IgnoreMouse() != IM_LCLICK)) return false;
  if (open_state_ != kOpen && open_state_ != kOpening) return false;
  closing_ = true;
  // State 10 hands the close to the next Update, which starts the shrinking close.
  anim_state_ = 10;
  return true;
}

void TMiraMenu::KeyRepeatEvent() {
  // A closed or closing menu makes no key decisions but still passes the key on to the list box.
  if (open_state_ == kClosed || open_state_ == kClosing) return;
  if (TMiraBaseList* scene = Owner()) {
    // A decision key acts only while an item is hovered and the menu is not closing. The other key
    // closes only with PR_RCLICKSCRAP, through the same state 10 a right click uses.
    if ((scene->WasKeyPressed(13) || scene->WasKeyPressed(32)) && Hover() >= 0 && !closing_) Decide();
    else if (scene->WasKeyPressed(27) && rclickscrap_) anim_state_ = 10;
  }
  TMiraCustomListBox::KeyRepeatEvent();
}

bool TMiraMenu::Update(int32_t frame_ms) {
  // now_ is the menu's own clock, the sum of frame times. A negative frame time counts as 0, so
  // the clock never runs back.
  now_ += std::max(frame_ms, 0);
  if (TMiraControl::Update(frame_ms)) return true;
  ScrollRepeat(frame_ms);
  // t counts from start_, which states 101 and 200 set one step before the timed states 102 and
  // 201 read it.
  const int64_t t = now_ - start_;
  switch (anim_state_) {
    case 0:
      if (relayout_) Relayout();
      break;
    case 10:
      if (relayout_) Relayout();
      // SetOpenState(kClosing) does nothing when the menu is already closed or closing, so the
      // assignment below moves to state 200 in every case.
      SetOpenState(kClosing);
      anim_state_ = 200;
      break;
    case 100:
      // The relayout gives the natural height, which is kept as the target before the height drops
      // to 0.
      Relayout();
      PostOwn(PR_ONOPENING);
      full_height_ = Height();
      SetHeightOnly(0);
      anim_state_ = 101;
      break;
    case 101:
      // Timing begins one step after the shrink, so growth is measured from a frame that already
      // has height 0.
      start_ = now_;
      anim_state_ = 102;
      break;
    case 102:
      if (t < delay_) {
        // The height grows in proportion to time. With PR_DELAY 200 and a full height of 120, t =
        // 50 gives 50 * 120 / 200 = 30 pixels; the divisor is kept at least 1.
        SetHeightOnly(int32_t(t * full_height_ / std::max(delay_, 1)));
      } else {
        SetHeightOnly(full_height_);
        PostOwn(PR_ONOPENED);
        anim_state_ = 0;
      }
      break;
    case 200:
      closing_ = true;
      start_ = now_;
      // A menu opened at once never set full_height_ in state 100, so its present height is taken
      // when that is larger.
      full_height_ = std::max(full_height_, Height());
      PostOwn(PR_ONCLOSING);
      anim_state_ = 201;
      break;
    case 201:
      if (t < delay_) {
        // Shrinking mirrors growing: with 200 ms and 120 pixels, t = 50 leaves 120 - 30 = 90.
        SetHeightOnly(int32_t(full_height_ - t * full_height_ / std::max(delay_, 1)));
      } else {
        SetHeightOnly(0);
        PostOwn(PR_ONCLOSED);
        anim_state_ = 302;
      }
      break;
    case 300:
      closing_ = true;
      PostOwn(PR_ONCLOSING);
      PostOwn(PR_ONCLOSED);
      anim_state_ = 301;
      break;
    // State 301 spends one frame before the wait in 302.
    case 301: anim_state_ = 302; break;
    case 302: {
      TMiraBaseList* scene = Owner();
      // The menu lingers while either closing event is still queued, so its handlers run while it
      // exists. Once neither is queued, or there is no owner, Update returns true.
      const bool queued = scene && (scene->EventQueue.FindPendingEvent(this, PR_ONCLOSING) >= 0 ||
                                    scene->EventQueue.FindPendingEvent(this, PR_ONCLOSED) >= 0);
      if (!queued) return true;
      break;
    }
    default: anim_state_ = 0;  // a state no step knows (a damaged record) settles
  }
  return false;
}

// ---- properties ----------------------------------------------------------------------------

int32_t TMiraMenu::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_DELAY: return delay_;
    case PR_FONTHOVERCOLOR: return hover_font_color_;
    case PR_FONTHOVERSTYLE: return hover_font_style_;
    case PR_HOVERCOLOR: return hover_color_;
    case PR_ORIGHEIGHT: return full_height_;
    default: return TMiraCustomListBox::GetIntProp(index);
  }
}

void TMiraMenu::SetIntProp(int32_t index, int32_t value) {
  switch (index) {
    // PR_DELAY is never negative; reads and the record return the clamped value.
    case PR_DELAY: delay_ = std::max(value, 0); break;
    case PR_FONTHOVERCOLOR:
      hover_font_color_ = value;
      // The font color is set again to its own value through the list box's setter, so its
      // font-change handling runs with the new hover color. The hover style below works the same
      // way.
      TMiraCustomListBox::SetIntProp(PR_FONTCOLOR, GetIntProp(PR_FONTCOLOR));
      break;
    case PR_FONTHOVERSTYLE:
      hover_font_style_ = value;
      TMiraCustomListBox::SetIntProp(PR_FONTSTYLE, GetIntProp(PR_FONTSTYLE));
      break;
    case PR_HOVERCOLOR:
      hover_color_ = value;
      Invalidate();
      break;
    // PR_ORIGHEIGHT reports full_height_ and ignores writes.
    case PR_ORIGHEIGHT: break;
    default: TMiraCustomListBox::SetIntProp(index, value);
  }
}

bool TMiraMenu::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_AUTOSCRAP: return autoscrap_;
    case PR_RCLICKSCRAP: return rclickscrap_;
    default: return TMiraCustomListBox::GetFlagProp(index);
  }
}

void TMiraMenu::SetFlagProp(int32_t index, bool value) {
  switch (index) {
    case PR_AUTOSCRAP: autoscrap_ = value; break;
    case PR_RCLICKSCRAP: rclickscrap_ = value; break;
    default: TMiraCustomListBox::SetFlagProp(index, value);
  }
}

std::string TMiraMenu::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_ONOPENING: return on_opening_;
    case PR_ONOPENED: return on_opened_;
    case PR_ONCLOSING: return on_closing_;
    case PR_ONCLOSED: return on_closed_;
    default: return TMiraCustomListBox::GetStrProp(index);
  }
}

void TMiraMenu::SetStrProp(int32_t index, const std::string& value) {
  switch (index) {
    case PR_ONOPENING: on_opening_ = value; break;
    case PR_ONOPENED: on_opened_ = value; break;
    case PR_ONCLOSING: on_closing_ = value; break;
    case PR_ONCLOSED: on_closed_ = value; break;
    default: TMiraCustomListBox::SetStrProp(index, value);
  }
}

// ---- record --------------------------------------------------------------------------------

void TMiraMenu::SaveToStream(TStream& s) const {
  // The fields follow the list box's record in a fixed order that LoadFromStream reads back field
  // for field. The open state is written as one raw byte.
  TMiraCustomListBox::SaveToStream(s);
  StreamWriteInt(s, anim_state_);
  StreamWriteInt(s, full_height_);
  StreamWriteBool(s, autoscrap_);
  StreamWriteBool(s, rclickscrap_);
  s.WriteBuffer(&open_state_, 1);
  StreamWriteStr(s, on_opening_);
  StreamWriteStr(s, on_opened_);
  StreamWriteStr(s, on_closing_);
  StreamWriteStr(s, on_closed_);
  StreamWriteInt(s, delay_);
  StreamWriteInt(s, hover_font_color_);
  StreamWriteInt(s, hover_font_style_);
  StreamWriteInt(s, hover_color_);
  StreamWriteBool(s, closing_);
}

// An animation in progress starts its time again from the load.
void TMiraMenu::LoadFromStream(TStream& s, int32_t version) {
  TMiraCustomListBox::LoadFromStream(s, version);
  anim_state_ = StreamReadInt(s);
  // Negative sizes and delays in a record are held at 0.
  full_height_ = std::max(StreamReadInt(s), 0);
  autoscrap_ = StreamReadBool(s);
  rclickscrap_ = StreamReadBool(s);
  uint8_t state = 0;
  s.ReadBuffer(&state, 1);
  // A byte above kClosing reads as kClosed, so SetOpenState always compares one of the four codes.
  open_state_ = state <= kClosing ? state : uint8_t(kClosed);
  on_opening_ = StreamReadStr(s);
  on_opened_ = StreamReadStr(s);
  on_closing_ = StreamReadStr(s);
  on_closed_ = StreamReadStr(s);
  delay_ = std::max(StreamReadInt(s), 0);
  hover_font_color_ = StreamReadInt(s);
  hover_font_style_ = StreamReadInt(s);
  hover_color_ = StreamReadInt(s);
  closing_ = StreamReadBool(s);
  // This is the same font refresh as after a hover change, so the loaded hover settings take
  // effect.
  TMiraCustomListBox::SetIntProp(PR_FONTCOLOR, TMiraCustomListBox::GetIntProp(PR_FONTCOLOR));
  relayout_ = false;  // the record's size stands; an open menu keeps the height it was saved with
  start_ = now_;
}

}  // namespace mira
