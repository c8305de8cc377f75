// The preview menu's input, properties and record.
#include "common/error.h"
#include "components/prev_images.h"
#include "components/prev_menu.h"
#include "data/encodings.h"
#include "data/stream.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"

namespace mira {

namespace {

constexpr int32_t VK_RETURN = 13, VK_SPACE = 32, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40;
// The buttons answer for every IgnoreMouse value of their own.
constexpr uint32_t kButtonMask = 31;

}  // namespace

// The menu takes the mouse for its buttons: their pictures are never the hit control themselves.
TMiraControl* TMiraPrevMenu::HitTest(TPoint p, uint32_t mask) {
  if (!GetVisible() || !Contains(GetBoundsRect(), p.X, p.Y)) return nullptr;
  const std::vector<TMiraControl*>& children = Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (dynamic_cast<TMiraPrevImages*>(*it)) continue;
    if (TMiraControl* hit = (*it)->HitTest(p, mask)) return hit;
  }
  const uint8_t v = IgnoreMouse();
  return v <= 7 && (mask >> v & 1) ? this : nullptr;
}

std::string TMiraPrevMenu::GetCursorFile() const {
  if (hover_ >= 0 && !items_[size_t(hover_)].data.Cursor.empty()) return items_[size_t(hover_)].data.Cursor;
  return TMiraControl::GetCursorFile();
}

int32_t TMiraPrevMenu::ButtonAt(int32_t x, int32_t y) const {
  for (const TItem& item : items_)
    if (item.enabled && item.image && item.image->HitTest({x, y}, kButtonMask)) return item.index;
  return -1;
}

bool TMiraPrevMenu::Accepts() const {
  return !paused_ && !closing_ && (IgnoreMouse() == IM_NONE || IgnoreMouse() == IM_RCLICK);
}

void TMiraPrevMenu::MouseMove() {
  TMiraBase* base = GetBase();
  if (base && !paused_ && !closing_) SetHover(ButtonAt(base->MouseX, base->MouseY));
  TMiraControl::MouseMove();
}

void TMiraPrevMenu::MouseLeave(TMiraControl* next) {
  SetHover(-1);
  TMiraControl::MouseLeave(next);
}

// The press is held so that the release comes back here, wherever it happens. The button under
// the pointer is hovered first: a click arrives before the move that would hover it.
void TMiraPrevMenu::LButtonDown() {
  const bool take = Accepts();
  TMiraBase* base = GetBase();
  if (take && base) SetHover(ButtonAt(base->MouseX, base->MouseY));
  if (take) pressed_ = hover_;
  TMiraControl::LButtonDown();
  if (take && base) base->CaptureFlags |= TMiraBase::CAPTURE_LEFT;
}

void TMiraPrevMenu::LButtonUp() {
  const int32_t pressed = pressed_;
  pressed_ = -1;
  TMiraControl::LButtonUp();
  if (pressed >= 0 && pressed == hover_ && pending_ == 0 && !IsEventSuppressed()) Click(pressed);
}

void TMiraPrevMenu::RButtonDown() {
  const bool closes = IgnoreMouse() == IM_NONE || IgnoreMouse() == IM_LCLICK;
  if (rclick_scrap_ && !paused_ && !closing_ && closes) {
    if (TMiraBase* base = GetBase()) base->RightClickPrev = 0;
    Scrap();
    return;
  }
  TMiraControl::RButtonDown();
}

int32_t TMiraPrevMenu::NextEnabled(int32_t i, int32_t dir) const {
  const int32_t n = Count();
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t j = ((i + dir * k) % n + n) % n;
    if (items_[size_t(j)].enabled) return j;
  }
  return -1;
}

// Arrows move among the enabled buttons (a disabled one cannot be chosen, so it is passed over);
// with no button at all they do nothing.
void TMiraPrevMenu::KeyRepeatEvent() {
  TMiraBaseList* scene = Owner();
  if (scene && !paused_ && !closing_ && Count() > 0) {
    const bool back = scene->WasKeyTriggered(VK_LEFT) || scene->WasKeyTriggered(VK_UP);
    const bool on = scene->WasKeyTriggered(VK_RIGHT) || scene->WasKeyTriggered(VK_DOWN);
    // From none, back starts at the last button and on at the first.
    const int32_t next = back ? NextEnabled(hover_ < 0 ? 0 : hover_, -1) : on ? NextEnabled(hover_, 1) : -1;
    if (next >= 0) SetHover(next);
    if ((scene->WasKeyTriggered(VK_RETURN) || scene->WasKeyTriggered(VK_SPACE)) && hover_ >= 0 && pending_ == 0)
      Click(hover_);
  }
  TMiraControl::KeyRepeatEvent();
}

// ---- properties ----------------------------------------------------------------------------

int32_t TMiraPrevMenu::GetIntProp(int32_t index) const {
  return index == PR_COUNT ? Count() : TMiraControl::GetIntProp(index);
}

void TMiraPrevMenu::SetIntProp(int32_t index, int32_t value) {
  if (index != PR_COUNT) TMiraControl::SetIntProp(index, value);  // the count is read only
}

bool TMiraPrevMenu::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_AUTOSCRAP: return autoscrap_;
    case PR_RCLICKSCRAP: return rclick_scrap_;
    case PR_PAUSED: return paused_;
    default: return TMiraControl::GetFlagProp(index);
  }
}

void TMiraPrevMenu::SetFlagProp(int32_t index, bool value) {
  switch (index) {
    case PR_AUTOSCRAP: autoscrap_ = value; break;
    case PR_RCLICKSCRAP: rclick_scrap_ = value; break;
    case PR_PAUSED: paused_ = value; break;
    default: TMiraControl::SetFlagProp(index, value);
  }
}

std::string TMiraPrevMenu::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_SOURCE: return source_;
    case PR_ONSELECT: return on_select_;
    case PR_ONMAPIN: return on_map_in_;
    case PR_ONMAPOUT: return on_map_out_;
    case PR_ONPLAYEND: return on_play_end_;
    case PR_ONIDLE: return on_idle_;
    case PR_TEXT: {  // the button names, one a line
      std::string names;
      for (const TItem& item : items_) names += (item.index ? "\r\n" : "") + item.data.Name;
      return names;
    }
    default: return TMiraControl::GetStrProp(index);
  }
}

void TMiraPrevMenu::SetStrProp(int32_t index, const std::string& value) {
  switch (index) {
    case PR_SOURCE: SetSource(value); break;
    case PR_ONSELECT: on_select_ = value; break;
    case PR_ONMAPIN: on_map_in_ = value; break;
    case PR_ONMAPOUT: on_map_out_ = value; break;
    case PR_ONPLAYEND: on_play_end_ = value; break;
    case PR_ONIDLE: on_idle_ = value; break;
    case PR_TEXT: break;  // the names come from the layout
    default: TMiraControl::SetStrProp(index, value);
  }
}

// ---- record --------------------------------------------------------------------------------
// The buttons are not saved: the layout file makes them again, and the record gives back what
// the player did to them (enabled flags, the hovered button, a click whose pictures still play).

void TMiraPrevMenu::SaveToStream(TStream& s) const {
  TMiraControl::SaveToStream(s);
  StreamWriteStr(s, source_);
  for (const std::string* h : {&on_select_, &on_map_in_, &on_map_out_, &on_play_end_}) StreamWriteStr(s, *h);
  StreamWriteBool(s, autoscrap_);
  StreamWriteBool(s, rclick_scrap_);
  StreamWriteInt(s, Count());
  for (const TItem& item : items_) StreamWriteBool(s, item.enabled);
  StreamWriteStr(s, on_idle_);
  StreamWriteBool(s, paused_);
  StreamWriteInt(s, hover_);
  // A click takes the hovered button's overlay away; the hover alone does not bring it back.
  StreamWriteBool(s, hover_ >= 0 && items_[size_t(hover_)].overlay);
  StreamWriteInt(s, pending_ > 0 ? clicked_ : -1);
  StreamWriteBool(s, closing_);
}

void TMiraPrevMenu::LoadFromStream(TStream& s, int32_t version) {
  TMiraControl::LoadFromStream(s, version);
  const std::string source = StreamReadStr(s);
  for (std::string* h : {&on_select_, &on_map_in_, &on_map_out_, &on_play_end_}) *h = StreamReadStr(s);
  autoscrap_ = StreamReadBool(s);
  rclick_scrap_ = StreamReadBool(s);
  const int32_t n = StreamReadCount(s, 1);
  std::vector<bool> enabled;
  for (int32_t i = 0; i < n; ++i) enabled.push_back(StreamReadBool(s));
  int32_t hover = -1, playing = -1;
  bool hover_overlay = true;
  if (version > 103) {
    on_idle_ = StreamReadStr(s);
    paused_ = StreamReadBool(s);
  }
  if (version > 114) {
    hover = StreamReadInt(s);
    hover_overlay = StreamReadBool(s);
    playing = StreamReadInt(s);
    closing_ = StreamReadBool(s);
  }
  const int32_t left = Left(), top = Top(), width = Width(), height = Height();
  SetSource(source);
  SetBounds(left, top, width, height);  // the record's size stands
  // A layout file changed since the save keeps what still matches it.
  for (int32_t i = 0; i < Count() && i < n; ++i) SetEnabled(i, enabled[size_t(i)]);
  if (hover >= 0 && hover < Count()) {
    hover_ = hover;
    ShowHovered(items_[size_t(hover)]);
    if (!hover_overlay) RemoveOverlay(items_[size_t(hover)]);
  }
  // A click caught in the middle of its pictures plays them again from the start.
  if (GetEnabled(playing)) {
    clicked_ = playing;
    PlayClick(items_[size_t(playing)]);
    if (pending_ == 0) Finish();  // its pictures are gone from the game
  }
}

}  // namespace mira
