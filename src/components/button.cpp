/*
 * Runs the image button's state machine. state_ (0 normal to 3 clicked) chooses the picture list
 * and film on show. ChangeState moves between states and defers requests while the clicked
 * animation plays. Mouse and key handlers drive phase_: 1 while a press is held, 0 when idle, and
 * -1 once a click has scrapped the button. Update leaves the clicked state for return_state_ when
 * its frames or film finish. Each state's film waits in state_films_ until AttachFilmOf moves it
 * into the control, with film_state_ naming the attached one. GroupUpdate keeps grouped siblings
 * to one selection.
 */
#include "components/button.h"

#include "data/encodings.h"
#include "data/stream.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"

namespace mira {

TMiraButton::TMiraButton(TMiraBaseList* scene) : TMiraImages(scene) {
  // Lists for states 1 to StateCount() - 1 are pushed after the normal state's list, so
  // ImageLists()[state] holds that state's pictures.
  for (int32_t i = 1; i < StateCount(); ++i) ImageLists().push_back(std::make_unique<TMiraImageList>(this));
}

TMiraButton::~TMiraButton() { ReleaseFrame(); }

void TMiraButton::RestartState() {
  Invalidate();
  AttachFilmOf(state_);
  // Setting -1 first makes the move to 0 a change even when the index was already 0, so frame 0 is
  // shown anew.
  SetIndex(-1);
  SetIndex(0);
  RestartMotion();
  Invalidate();
}

void TMiraButton::ChangeState(int32_t s, bool force) {
  // Numbers outside 0..3 are ignored.
  if (s < kNormal || s > kClicked) return;
  // While the clicked animation plays, a normal request only sets where to go when it ends. For
  // example, a mouse leave during the click makes the button return to normal.
  if (state_ == kClicked && !force) {
    return_state_ = s;
    return;
  }
  if (s == state_ && !force) return;
  // A state can be shown if it is normal, has pictures, has a stored film, or has its film
  // attached now.
  const auto has_frames = [&](int32_t st) {
    return st == kNormal || ImageLists()[size_t(st)]->Count() > 0 || state_films_[size_t(st)] || st == film_state_;
  };
  // The end of the clicked animation must leave state 3 even when the state to return to has no
  // picture, or the button could never be pressed again.
  if (!has_frames(s)) {
    if (!force) return;
    s = kNormal;
  }
  state_ = s;
  // Entering the clicked state starts its return target at normal, and later requests overwrite it
  // until the animation ends.
  if (s == kClicked) return_state_ = kNormal;
  RestartState();
}

void TMiraButton::SetStateSource(int32_t state, const std::string& file) {
  TMiraImageList& list = *ImageLists()[size_t(state)];
  if (state == state_) DropFrame();
  list.Clear();
  LoadFrames(list, file);
  // film_state_ is set to -1 after the new film is stored, so the next AttachFilmOf(state) sees a
  // change and attaches it instead of returning early.
  if (state == film_state_) DetachMotion();
  state_films_[size_t(state)] = IsMotionFile(file) ? MakeMotion(file) : nullptr;
  if (state == film_state_) film_state_ = -1;  // nothing attached: the next restart attaches it
  if (state == state_) RestartState();
}

void TMiraButton::AttachFilmOf(int32_t s) {
  if (s == film_state_) return;
  // The attached film goes back to its own state's slot before another is attached. For example,
  // with film_state_ 0 and s 1, the normal film is saved to slot 0 and slot 1's film is moved into
  // the control, which empties that slot. With nothing tracked (-1), the motion is detached
  // instead.
  if (film_state_ >= 0) state_films_[size_t(film_state_)] = ReleaseMotion();
  else DetachMotion();
  film_state_ = s;
  if (state_films_[size_t(s)]) AttachMotion(std::move(state_films_[size_t(s)]));
}

// ---- groups --------------------------------------------------------------------------------

void TMiraButton::SetSelected(bool v) {
  // A button with group 0 cannot be selected, but deselecting is always allowed.
  if (v == selected_ || (v && group_index_ == 0)) return;
  selected_ = v;
  ChangeState(v ? kPressed : kNormal, false);
  GroupUpdate();
}

void TMiraButton::SetGroupIndex(int32_t g) {
  group_index_ = g;
  GroupUpdate();
}

void TMiraButton::SetAllowAllUp(bool v) {
  allow_all_up_ = v;
  // AllowAllUp is copied to every sibling with the same group index, so a group shares one
  // setting.
  if (TMiraControl* parent = GetParent(); parent && group_index_ != 0) {
    for (TMiraControl* c : parent->Children())
      if (auto* b = dynamic_cast<TMiraButton*>(c); b && b->group_index_ == group_index_) b->allow_all_up_ = v;
  }
  GroupUpdate();
}

// Ungrouped buttons (GroupIndex 0) are no group: they and their siblings are left alone. A button
// without a parent is a group of its own.
void TMiraButton::GroupUpdate() {
  if (group_index_ == 0) return;
  std::vector<TMiraButton*> members;
  if (TMiraControl* parent = GetParent()) {
    for (TMiraControl* c : parent->Children())
      if (auto* b = dynamic_cast<TMiraButton*>(c); b && b->group_index_ == group_index_) members.push_back(b);
  } else {
    members.push_back(this);
  }
  // The winner is this button if it is selected, otherwise the first selected member in child
  // order. If no member is selected and all-up is not allowed, the first member wins. For example,
  // three unselected buttons in group 1 with AllowAllUp false leave the first child selected and
  // pressed.
  TMiraButton* winner = selected_ ? this : nullptr;
  for (TMiraButton* m : members)
    if (!winner && m->selected_) winner = m;
  if (!winner && !allow_all_up_ && !members.empty()) winner = members.front();
  for (TMiraButton* m : members) {
    const bool want = m == winner;
    // Members already right are left alone. Setting selected_ directly, not through SetSelected,
    // keeps the loop from calling GroupUpdate again.
    if (m->selected_ == want) continue;
    m->selected_ = want;
    m->ChangeState(want ? kPressed : kNormal, false);
  }
}

// ---- input ---------------------------------------------------------------------------------

bool TMiraButton::HitsThis() {
  TMiraBase* base = GetBase();
  // True only when the topmost left-clickable control under the mouse is this button.
  return base && base->HitTest({base->MouseX, base->MouseY}, TMiraBaseList::kMaskLeftClick) == this;
}

void TMiraButton::Click() {
  // The notify event goes out on every click, even when a grouped click changes nothing.
  PostEvent(PR_ONNOTIFY);
  if (group_index_ == 0) {
    ChangeState(kClicked, false);
    // If the clicked state could not be entered and AutoScraps() is true, phase -1 marks the
    // button scrapped. Update then returns true at once, and LButtonUp stops early.
    if (state_ != kClicked && AutoScraps()) phase_ = -1;
  } else if (allow_all_up_ || !selected_) {
    SetSelected(!selected_);
  }
}

void TMiraButton::LButtonDown() {
  // Unless IgnoreMouse is IM_NONE or IM_RCLICK, the base handler takes the press instead.
  if (IgnoreMouse() != IM_NONE && IgnoreMouse() != IM_RCLICK) return TMiraImages::LButtonDown();
  TMiraBase* base = GetBase();
  // A paused button, or one whose clicked animation is playing, starts no press, but LeftClickPrev
  // is still cleared.
  if (!Paused() && state_ != kClicked) {
    if (base) base->CaptureFlags |= TMiraBase::CAPTURE_LEFT;
    ChangeState(kPressed, false);
    phase_ = 1;
  }
  if (base) base->LeftClickPrev = 0;
}

void TMiraButton::LButtonUp() {
  if (TMiraBase* base = GetBase()) base->CaptureFlags &= uint8_t(~TMiraBase::CAPTURE_LEFT);
  // A click needs a press that began here (phase 1) and the pointer still over the button at
  // release.
  if (phase_ == 1 && HitsThis()) {
    Click();
    // A scrapped button keeps phase -1.
    if (phase_ == -1) return;
  }
  phase_ = 0;
  // An ungrouped button that did not enter the clicked state goes back to normal. A grouped one
  // keeps the state its selection gave it.
  if (group_index_ == 0 && state_ != kClicked) ChangeState(kNormal, false);
}

void TMiraButton::MouseMove() {
  if (phase_ == 1) {
    // A selected button stays pressed even when the pointer is dragged off it.
    if (!selected_ && !HitsThis()) {
      ChangeState(kNormal, false);  // dragged off: shown released until the pointer comes back
      return;
    }
    ChangeState(kPressed, false);
  } else if (phase_ == 0) {
    // With no press held, hovering shows the hover state, or pressed when paused or selected.
    ChangeState(Paused() || selected_ ? kPressed : kHover, false);
  }
  TMiraImages::MouseMove();
}

void TMiraButton::MouseLeave(TMiraControl* next) {
  // Leaving during the clicked animation lets it run on.
  if (state_ != kClicked) ChangeState(selected_ ? kPressed : kNormal, false);
  TMiraImages::MouseLeave(next);
}

void TMiraButton::KeyRepeatEvent() {
  // Key code 13 or 32 triggered in the scene clicks the button at once, without a press phase.
  if (TMiraBaseList* scene = Owner(); scene && (scene->WasKeyTriggered(13) || scene->WasKeyTriggered(32))) Click();
  // After a click scraps the button, the base key handling is skipped.
  if (phase_ != -1) TMiraImages::KeyRepeatEvent();
}

bool TMiraButton::Update(int32_t frame_ms) {
  // A button scrapped by Click returns true without running the base Update.
  if (phase_ == -1) return true;
  // A true result from the base passes on, and the clicked check below is skipped.
  if (TMiraImages::Update(frame_ms)) return true;
  // The clicked animation has shown its last frame (the end event went out with it).
  if (state_ == kClicked && !GetMotion() && (!ValidIndex() || (Index() == FrameCount() - 1 && Remaining() < 1)))
    ChangeState(return_state_, true);
  // Or its film has ended.
  else if (state_ == kClicked && GetMotion() && !GetMotion()->Playing())
    ChangeState(return_state_, true);
  return false;
}

// ---- properties ----------------------------------------------------------------------------

int32_t TMiraButton::GetIntProp(int32_t index) const {
  return index == PR_GROUPINDEX ? group_index_ : TMiraImages::GetIntProp(index);
}

void TMiraButton::SetIntProp(int32_t index, int32_t value) {
  if (index == PR_GROUPINDEX) SetGroupIndex(value);
  else TMiraImages::SetIntProp(index, value);
}

bool TMiraButton::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_SELECTED: return selected_;
    case PR_ALLOWALLUP: return allow_all_up_;
    // Repeat reads true in every state except clicked, matching Repeats(). Setting it is ignored.
    case PR_REPEAT: return state_ != kClicked;
    default: return TMiraImages::GetFlagProp(index);
  }
}

void TMiraButton::SetFlagProp(int32_t index, bool value) {
  switch (index) {
    case PR_SELECTED: SetSelected(value); break;
    case PR_ALLOWALLUP: SetAllowAllUp(value); break;
    case PR_REPEAT: break;  // follows the state
    case PR_PAUSED:
      TMiraImages::SetFlagProp(index, value);
      // Unpausing returns the button to normal, since a paused button is shown pressed while
      // hovered.
      if (!value) ChangeState(kNormal, false);
      break;
    default: TMiraImages::SetFlagProp(index, value);
  }
}

std::string TMiraButton::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_HOVERSOURCE: return hover_source_;
    case PR_PRESSEDSOURCE: return pressed_source_;
    case PR_CLICKEDSOURCE: return clicked_source_;
    case PR_ONNOTIFY: return on_notify_;
    case PR_ONIDLE: return on_idle_;
    default: return TMiraImages::GetStrProp(index);
  }
}

void TMiraButton::SetStrProp(int32_t index, const std::string& value) {
  switch (index) {
    case PR_SOURCE:
      if (value == Source()) break;
      // The normal film is attached before the base loads, so only that film is replaced. For
      // example, when hover is shown, the hover film is saved to its slot first, then
      // AttachFilmOf(kHover) files the new normal film in slot 0 and reattaches the hover film.
      if (state_ == kNormal) DropFrame();
      AttachFilmOf(kNormal);  // the new source replaces the normal state's film, no other
      TMiraImages::SetStrProp(index, value);
      if (state_ == kNormal) RestartState();
      else AttachFilmOf(state_);
      break;
    case PR_HOVERSOURCE:
      // The assignment inside the argument stores the new name before the pictures load.
      if (value != hover_source_) SetStateSource(kHover, hover_source_ = value);
      break;
    case PR_PRESSEDSOURCE:
      if (value != pressed_source_) SetStateSource(kPressed, pressed_source_ = value);
      break;
    case PR_CLICKEDSOURCE:
      if (value != clicked_source_) SetStateSource(kClicked, clicked_source_ = value);
      break;
    case PR_ONNOTIFY: on_notify_ = value; break;
    case PR_ONIDLE: on_idle_ = value; break;
    default: TMiraImages::SetStrProp(index, value);
  }
}

// ---- record --------------------------------------------------------------------------------

void TMiraButton::SaveToStream(TStream& s) const {
  // Field order must stay the same as in LoadFromStream, where the last two are read only for
  // versions above 103.
  TMiraImages::SaveToStream(s);
  StreamWriteStr(s, hover_source_);
  StreamWriteStr(s, pressed_source_);
  StreamWriteInt(s, group_index_);
  StreamWriteBool(s, selected_);
  StreamWriteBool(s, allow_all_up_);
  StreamWriteStr(s, on_notify_);
  StreamWriteStr(s, on_idle_);
  StreamWriteStr(s, clicked_source_);
}

// The press in progress is not part of the record: a loaded button stands idle, pressed when it
// is the selected one of its group.
void TMiraButton::LoadFromStream(TStream& s, int32_t version) {
  TMiraImages::LoadFromStream(s, version);
  hover_source_ = StreamReadStr(s);
  pressed_source_ = StreamReadStr(s);
  group_index_ = StreamReadInt(s);
  selected_ = StreamReadBool(s);
  allow_all_up_ = StreamReadBool(s);
  on_notify_ = StreamReadStr(s);
  // Records of version 103 or earlier lack these two strings, so the current values stay.
  if (version > 103) {
    on_idle_ = StreamReadStr(s);
    clicked_source_ = StreamReadStr(s);
  }
  LoadFrames(*ImageLists()[kHover], hover_source_);
  LoadFrames(*ImageLists()[kPressed], pressed_source_);
  LoadFrames(*ImageLists()[kClicked], clicked_source_);
  film_state_ = kNormal;  // the record's own source attached its film, if it is one
  for (int32_t st : {kHover, kPressed, kClicked}) {
    const std::string& file = st == kHover ? hover_source_ : st == kPressed ? pressed_source_ : clicked_source_;
    // Films for the other states are made anew from their names. A name that is not a motion file
    // clears the slot.
    state_films_[size_t(st)] = IsMotionFile(file) ? MakeMotion(file) : nullptr;
  }
  phase_ = 0;
  return_state_ = kNormal;
  // A loaded button starts pressed only if it is selected and the pressed list has pictures. A
  // pressed-state film alone does not count.
  state_ = selected_ && ImageLists()[kPressed]->Count() > 0 ? kPressed : kNormal;
  // With a valid index, that frame is shown as it is. Otherwise RestartState attaches the state's
  // film and starts at frame 0.
  if (ValidIndex()) ShowIndexFrame();
  else RestartState();
}

}  // namespace mira
