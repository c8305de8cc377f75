// The mouse and key operations of a control and the events they post.
#include <string>

#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "scene/mira_control.h"

namespace mira {

std::vector<std::string> TMiraControl::MouseArgs() {
  TMiraBase* base = GetBase();
  if (!base) return {"0", "0"};
  const int64_t x = int64_t(base->MouseX) - GetScreenX();
  const int64_t y = int64_t(base->MouseY) - GetScreenY();
  return {std::to_string(x), std::to_string(y)};
}

// A press takes the mouse capture and the frame's click latch, so that "@LClick" does not see a
// click that a control handled; a control that lets the click through leaves both alone.
void TMiraControl::ButtonDown(bool left) {
  if (IsScreen()) return;
  const uint8_t also = left ? IM_RCLICK : IM_LCLICK;
  if (ignore_mouse_ != IM_NONE && ignore_mouse_ != also) return;
  TMiraBase* base = GetBase();
  const int32_t code = left ? PR_ONLBTNDOWN : PR_ONRBTNDOWN;
  const bool pending = Owner() && Owner()->EventQueue.FindPendingEvent(this, uint8_t(code)) >= 0;
  if (!Paused() && !pending && !IsEventSuppressed()) {
    PostEvent(code, MouseArgs());
    if (base) base->CaptureFlags |= left ? TMiraBase::CAPTURE_LEFT : TMiraBase::CAPTURE_RIGHT;
  }
  if (base) (left ? base->LeftClickPrev : base->RightClickPrev) = 0;
}

void TMiraControl::ButtonUp(bool left) {
  PostEvent(left ? PR_ONLBTNUP : PR_ONRBTNUP, MouseArgs());
  if (TMiraBase* base = GetBase())
    base->CaptureFlags &= uint8_t(~(left ? TMiraBase::CAPTURE_LEFT : TMiraBase::CAPTURE_RIGHT));
}

void TMiraControl::LButtonDown() { ButtonDown(true); }
void TMiraControl::RButtonDown() { ButtonDown(false); }
void TMiraControl::LButtonUp() { ButtonUp(true); }
void TMiraControl::RButtonUp() { ButtonUp(false); }
void TMiraControl::MouseMove() { PostEvent(PR_ONMOUSEMOVE, MouseArgs(), true); }
void TMiraControl::MouseEnter(TMiraControl*) { PostEvent(PR_ONMOUSEIN); }
void TMiraControl::MouseLeave(TMiraControl*) { PostEvent(PR_ONMOUSEOUT); }

void TMiraControl::KeyEvent(int32_t prop) {
  if (Paused() || IsScreen()) return;
  PostEvent(prop, {}, true);
}

void TMiraControl::KeyDownEvent() { KeyEvent(PR_ONKEYDOWN); }
void TMiraControl::KeyUpEvent() { KeyEvent(PR_ONKEYUP); }
void TMiraControl::KeyRepeatEvent() { KeyEvent(PR_ONKEYREPEAT); }

bool TMiraControl::Update(int32_t frame_ms) {
  if (motion_ && motion_->Update(*this, frame_ms)) {
    if (GetFlagProp(PR_AUTOSCRAP)) return true;
    PostEvent(PR_ONPLAYEND);
  }
  return TMiraComponent::Update(frame_ms);
}

}  // namespace mira
