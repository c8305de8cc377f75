// The input step: keyboard latches and repeat, the focus, and mouse dispatch on the active screen.
#include "scene/mira_base_list.h"

#include <algorithm>

namespace mira {

// ---- input from the main window ------------------------------------------------------------

void TMiraBaseList::MouseDown(bool left) {
  // Held is set on every screen, so both screens agree on the button state whichever one is
  // active. The click itself is latched only on the active screen, and the next DispatchMouse
  // moves it into LeftClick/RightClickPrev.
  for (auto& s : screens_) (left ? s->LeftHeld : s->RightHeld) = 1;
  (left ? ActiveScreen()->LeftClick : ActiveScreen()->RightClick) = 1;
}

// Only the held state is cleared here; CapturedStep notices the held bit dropping and sends the
// release to the capturing control.
void TMiraBaseList::MouseUp(bool left) {
  for (auto& s : screens_) (left ? s->LeftHeld : s->RightHeld) = 0;
}

void TMiraBaseList::MouseMove(int32_t x, int32_t y) {
  for (auto& s : screens_) {
    // MouseMoved is raised only when the position really changes, so a repeated report of the same
    // point does not fire MouseMove handlers again. DispatchMouse and CapturedStep clear it.
    if (s->MouseX != x || s->MouseY != y) s->MouseMoved = 1;
    s->MouseX = x, s->MouseY = y;
  }
}

void TMiraBaseList::WarpMouse(int32_t x, int32_t y) {
  MouseMove(x, y);
  // The screens take the new position first, then the window is asked to move the real pointer, if
  // a callback is set.
  if (OnWarpMouse) OnWarpMouse(x, y);
}

void TMiraBaseList::Wheel(bool down) { (down ? ActiveScreen()->WheelDown : ActiveScreen()->WheelUp) = 1; }

void TMiraBaseList::KeyDown(int32_t vk) {
  if (!InKeys(vk)) return;
  SetKey(vk, true);
  // This is set on every down message, even for a key already held, while SetKey ignores that
  // repeat. So key_pressed_ records each press since the last step, and InputStep moves it into
  // key_pressed_prev_.
  key_pressed_[size_t(vk)] = 1;
}

void TMiraBaseList::KeyUp(int32_t vk) {
  if (InKeys(vk)) SetKey(vk, false);
}

void TMiraBaseList::SetKey(int32_t vk, bool down) {
  const size_t k = size_t(vk);
  // A down for a key already down, or an up for a key already up, changes nothing and does not
  // restart the repeat countdown.
  if (bool(key_held_[k]) == down) return;
  key_held_[k] = key_trigger_[k] = down ? 1 : 0;
  if (down) {
    key_countdown_[k] = kKeyRepeatDelay;
    key_down_flag_ = key_repeat_flag_ = true;  // the press itself is also the first repeat
  } else {
    key_up_flag_ = true;
  }
}

void TMiraBaseList::ClearKeys() {
  key_held_.fill(0), key_pressed_.fill(0), key_pressed_prev_.fill(0);
  key_trigger_.fill(0), key_trigger_prev_.fill(0), key_countdown_.fill(0);
  key_down_flag_ = key_up_flag_ = key_repeat_flag_ = false;
}

// ---- the step ------------------------------------------------------------------------------

void TMiraBaseList::InputStep(int32_t frame_ms) {
  // A negative frame time would push countdowns back up, so it is clamped to 0..60000.
  frame_ms = std::clamp(frame_ms, 0, 60000);
  if (refocus_requested_) {
    SetFocus(ActiveScreen()->FindFocusTarget());
    refocus_requested_ = false;
  }
  // The previous-step copies are taken before dispatch and KeyRepeat, so scripts read what was
  // latched since the last step while key_trigger_ is worked out afresh.
  key_pressed_prev_ = key_pressed_;
  key_pressed_.fill(0);
  key_trigger_prev_ = key_trigger_;
  DispatchMouse(*ActiveScreen());
  KeyEvents();
  KeyRepeat(frame_ms);
}

void TMiraBaseList::KeyEvents() {
  // The flags are cleared even when nothing receives them, so presses made without a key-handling
  // focus never reach a control focused later.
  if (focus_ && IsRegistered(focus_) && focus_->HandleKey()) {
    if (key_down_flag_) focus_->KeyDownEvent();
    if (key_repeat_flag_) focus_->KeyRepeatEvent();
    if (key_up_flag_) focus_->KeyUpEvent();
  }
  key_down_flag_ = key_up_flag_ = key_repeat_flag_ = false;
}

void TMiraBaseList::KeyRepeat(int32_t frame_ms) {
  for (size_t k = 0; k < 256; ++k) {
    if (!key_held_[k]) continue;
    key_countdown_[k] -= frame_ms;
    // Only one interval is added per step. If the countdown is 30 and frame_ms is 50, it goes to
    // -20, the key triggers, and the interval is added; a frame longer than the interval leaves
    // the countdown still at or below zero, so the key repeats again next step.
    key_trigger_[k] = key_countdown_[k] <= 0 ? 1 : 0;
    if (key_countdown_[k] <= 0) {
      key_countdown_[k] += kKeyRepeatInterval;
      key_repeat_flag_ = true;
    }
  }
}

// A right click first goes to open menus and selection images that close on it.
bool TMiraBaseList::CloseByRightClick(TMiraBase& s) {
  // The list is copied because closing a control may change right_click_closers_ while it is being
  // walked.
  const std::vector<TMiraControl*> closers = right_click_closers_;
  for (TMiraControl* c : closers) {
    if (!IsRegistered(c) || !c->GetFlagProp(PR_RCLICKSCRAP) || !c->GetVisible() || c->GetBase() != &s ||
        c->Paused() || (c->IgnoreMouse() != IM_NONE && c->IgnoreMouse() != IM_LCLICK))
      continue;
    if (c->CloseOnRightClick()) {
      // Clearing the latch stops DispatchMouse from also sending this right click to the control
      // under the pointer.
      s.RightClickPrev = 0;
      return true;
    }
  }
  return false;
}

// While a button is captured only the capturing control hears the mouse, until the release.
bool TMiraBaseList::CapturedStep(TMiraBase& s) {
  if (!s.CaptureFlags || !IsRegistered(s.Hover)) return false;
  TMiraControl* h = s.Hover;
  // Only one release is handled per step; if both buttons were let go, the right one is released
  // on the next step.
  if ((s.CaptureFlags & TMiraBase::CAPTURE_LEFT) && !s.LeftHeld) {
    s.CaptureFlags &= uint8_t(~TMiraBase::CAPTURE_LEFT);
    h->LButtonUp();
  } else if ((s.CaptureFlags & TMiraBase::CAPTURE_RIGHT) && !s.RightHeld) {
    s.CaptureFlags &= uint8_t(~TMiraBase::CAPTURE_RIGHT);
    h->RButtonUp();
  }
  // The release handler may have freed the control, so it is checked again before each call.
  if (s.MouseMoved && IsRegistered(h)) h->MouseMove();
  if (IsRegistered(h)) h->CaptureStep();
  s.MouseMoved = 0;
  // Returning true makes DispatchMouse skip hit testing, so Hover and CaptureFlags stay as they
  // are while the capture lasts.
  return true;
}

void TMiraBaseList::UpdateCursor(TMiraBase& s, TMiraControl* target) {
  std::string file = target->GetCursorFile();
  if (file.empty() && default_cursor_) file = *default_cursor_;
  if (file == s.CursorFile) return;
  s.CursorFile = file;
  if (OnCursorChange) OnCursorChange(file);
}

void TMiraBaseList::ClickEvents(TMiraBase& s, TMiraControl*& target) {
  if (s.LeftClickPrev) {
    target->LButtonDown();
    if (IsRegistered(target) && !target->Paused() && target->HandleKey()) SetFocus(target);
  } else if (s.RightClickPrev) {
    target->RButtonDown();
  } else if (s.WheelDownPrev) {
    target->PostEvent(PR_ONWHEELDOWN, {}, true);
  } else if (s.WheelUpPrev) {
    target->PostEvent(PR_ONWHEELUP, {}, true);
  }
  // A handler may have freed the control.
  if (target != &s && !IsRegistered(target)) target = nullptr;
}

void TMiraBaseList::DispatchMouse(TMiraBase& s) {
  // The latches move into the Prev fields, which scripts read, while new clicks from the window
  // gather in the cleared fields.
  s.LeftClickPrev = s.LeftClick, s.LeftClick = 0;
  s.RightClickPrev = s.RightClick, s.RightClick = 0;
  s.WheelDownPrev = s.WheelDown, s.WheelDown = 0;
  s.WheelUpPrev = s.WheelUp, s.WheelUp = 0;
  if (s.RightClickPrev) CloseByRightClick(s);
  if (CapturedStep(s)) return;
  // Left takes priority over right when both were clicked in one step, and the hit-test mask
  // follows the button.
  const uint32_t mask = s.LeftClickPrev ? kMaskLeftClick : s.RightClickPrev ? kMaskRightClick : kMaskHover;
  TMiraControl* target = s.HitTest({s.MouseX, s.MouseY}, mask);
  // CaptureFlags is cleared before the click handlers run, so a capture set by LButtonDown or
  // RButtonDown lasts into the next step, where CapturedStep takes over.
  s.CaptureFlags = 0;
  if (target) {
    UpdateCursor(s, target);
    ClickEvents(s, target);
  }
  TMiraControl* old = s.Hover;
  // Only registered objects hear that the mouse left them (so a screen never does).
  const bool old_alive = IsRegistered(old);
  if (old_alive && old != target) old->MouseLeave(target);
  if (target && (s.MouseMoved || target != old)) {
    if (target != old) target->MouseEnter(old_alive ? old : nullptr);
    // MouseEnter may have freed the target, so it is checked again; the screen itself is never
    // registered but still gets the move.
    if (target == &s || IsRegistered(target)) target->MouseMove();
  }
  s.Hover = target;
  s.MouseMoved = 0;
}

}  // namespace mira
