// The properties every control answers, and renaming a control.
#include <string>

#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "scene/mira_control.h"

namespace mira {

// Maps each event property to the string member holding its script, returning a pointer so one
// switch serves both reading and writing; any other index gives nullptr, which sends GetStrProp
// and SetStrProp on to TMiraComponent.
std::string* TMiraControl::Handler(int32_t prop) {
  switch (prop) {
    case PR_ONMOUSEMOVE: return &on_mouse_move_;
    case PR_ONMOUSEIN: return &on_mouse_in_;
    case PR_ONMOUSEOUT: return &on_mouse_out_;
    case PR_ONLBTNDOWN: return &on_lbtn_down_;
    case PR_ONLBTNUP: return &on_lbtn_up_;
    case PR_ONRBTNDOWN: return &on_rbtn_down_;
    case PR_ONRBTNUP: return &on_rbtn_up_;
    case PR_ONWHEELDOWN: return &on_wheel_down_;
    case PR_ONWHEELUP: return &on_wheel_up_;
    case PR_ONKEYDOWN: return &on_key_down_;
    case PR_ONKEYUP: return &on_key_up_;
    case PR_ONKEYREPEAT: return &on_key_repeat_;
    case PR_ONFOCUSIN: return &on_focus_in_;
    case PR_ONFOCUSOUT: return &on_focus_out_;
    default: return nullptr;
  }
}

int32_t TMiraControl::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_LEFT: return left_;
    case PR_TOP: return top_;
    case PR_WIDTH: return width_;
    case PR_HEIGHT: return height_;
    case PR_COLOR: return color_;
    case PR_OFFSETX: return offset_x_;
    case PR_OFFSETY: return offset_y_;
    case PR_IGNOREMOUSE: return ignore_mouse_;
    case PR_CLIPLEFT: return clip_left_;
    case PR_CLIPTOP: return clip_top_;
    case PR_CLIPWIDTH: return clip_width_;
    case PR_CLIPHEIGHT: return clip_height_;
    default: return TMiraComponent::GetIntProp(index);
  }
}

// Position changes (left, top, offsets) also call PositionChanged and clip changes call
// ClipChanged, each after ChangeVisual has taken the value; width, height and colour only go
// through ChangeVisual.
void TMiraControl::SetIntProp(int32_t index, int32_t value) {
  switch (index) {
    case PR_LEFT: ChangeVisual(left_, value); PositionChanged(); break;
    case PR_TOP: ChangeVisual(top_, value); PositionChanged(); break;
    case PR_OFFSETX: ChangeVisual(offset_x_, value); PositionChanged(); break;
    case PR_OFFSETY: ChangeVisual(offset_y_, value); PositionChanged(); break;
    case PR_WIDTH: ChangeVisual(width_, value); break;
    case PR_HEIGHT: ChangeVisual(height_, value); break;
    case PR_COLOR: ChangeVisual(color_, value); break;
    // Stored without ChangeVisual and cut to a byte: 257 becomes 1.
    case PR_IGNOREMOUSE: ignore_mouse_ = uint8_t(value); break;
    case PR_CLIPLEFT: ChangeVisual(clip_left_, value); ClipChanged(); break;
    case PR_CLIPTOP: ChangeVisual(clip_top_, value); ClipChanged(); break;
    case PR_CLIPWIDTH: ChangeVisual(clip_width_, value); ClipChanged(); break;
    case PR_CLIPHEIGHT: ChangeVisual(clip_height_, value); ClipChanged(); break;
    default: TMiraComponent::SetIntProp(index, value);
  }
}

bool TMiraControl::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_VISIBLE: return GetVisible();
    case PR_POSZOOMED: return pos_zoomed_;
    case PR_ANIPAUSED: return AniPaused();
    case PR_HANDLEKEY: return handle_key_;
    // SetFlagProp has no case for it, so writing PR_PLAYING goes on to
    // TMiraComponent::SetFlagProp.
    case PR_PLAYING: return motion_ && motion_->Playing();
    default: return TMiraComponent::GetFlagProp(index);
  }
}

void TMiraControl::SetFlagProp(int32_t index, bool value) {
  switch (index) {
    case PR_VISIBLE: SetVisible(value); break;
    case PR_POSZOOMED: ChangeVisual(pos_zoomed_, value); PositionChanged(); break;
    // Stored directly, without ChangeVisual, as is handle_key_ below.
    case PR_ANIPAUSED: ani_paused_ = value; break;
    case PR_HANDLEKEY: handle_key_ = value; break;
    default: TMiraComponent::SetFlagProp(index, value);
  }
}

std::string TMiraControl::GetStrProp(int32_t index) const {
  // A control without a parent reads an empty name.
  if (index == PR_PARENT) return parent_ ? parent_->Name() : std::string();
  if (index == PR_CURSOR) return cursor_;
  if (const std::string* h = Handler(index)) return *h;
  return TMiraComponent::GetStrProp(index);
}

void TMiraControl::SetStrProp(int32_t index, const std::string& value) {
  if (index == PR_PARENT) {
    // Screens and controls outside a scene ignore the write, and a name FindControl does not find
    // leaves the parent as it is.
    if (IsScreen() || !Owner()) return;
    if (TMiraControl* p = Owner()->FindControl(value)) SetParent(p);
  } else if (index == PR_CURSOR) {
    cursor_ = value;
  } else if (std::string* h = Handler(index)) {
    *h = value;
  } else {
    TMiraComponent::SetStrProp(index, value);
  }
}

namespace {

// The next free "base_N" for a control that must give its name up: a trailing "_N" with N > 1
// keeps counting from N, anything else starts at base_2.
std::string NextFreeName(const TMiraBaseList& scene, const std::string& name) {
  // With name "btn_7" the loop below sets base "btn" and count 7; the first candidate "btn_7" is
  // still held by the control being renamed, so "btn_8" is returned if free. "btn", "btn_1" and
  // "btn_" keep the whole name as base and give "btn_2", "btn_1_2" and "btn__2".
  std::string base = name;
  int64_t count = 2;
  // Walks back to the last underscore; i stops at 1, so an underscore at index 0 is never taken as
  // the separator.
  for (size_t i = name.size(); i-- > 1;) {
    if (name[i] != '_') continue;
    const std::string tail = name.substr(i + 1);
    // At most 10 digits keep stoll within int64_t, and the INT32_MAX test below bounds the count.
    bool digits = !tail.empty() && tail.size() <= 10;
    for (char c : tail) digits = digits && c >= '0' && c <= '9';
    if (digits) {
      const int64_t n = std::stoll(tail);
      if (n > 1 && n <= INT32_MAX) base = name.substr(0, i), count = n;
    }
    // Only the last underscore is examined, whether or not its tail was a number.
    break;
  }
  for (;; ++count) {
    std::string candidate = base + "_" + std::to_string(count);
    if (scene.IndexOfName(candidate) < 0) return candidate;
  }
}

}  // namespace

// A control keeps its place when a newer control takes its name: the older one is renamed.
void TMiraControl::SetName(const std::string& name) {
  if (name == Name()) return;
  // An empty name displaces nobody, and outside a scene the name is simply stored.
  if (TMiraBaseList* scene = Owner(); scene && !name.empty()) {
    const int32_t i = scene->IndexOfName(name);
    // The holder is renamed first, so while NextFreeName searches, the wanted name is still taken
    // and is never handed back to it.
    if (i >= 0 && scene->Object(i) != this) scene->Object(i)->StoreName(NextFreeName(*scene, name));
  }
  StoreName(name);
}

}  // namespace mira
