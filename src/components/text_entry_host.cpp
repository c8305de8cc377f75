/*
 * Keeps the live entry controls in creation order and routes window input to them. Key-downs and
 * text go to the keyboard owner only while it belongs to the given scene and is shown and enabled;
 * a left click inside an enabled entry's panel starts a drag that mouse moves follow until
 * mouse-up. Step repeats the last held non-modifier key for the keyboard owner. entries_, owner_
 * and dragging_ are raw pointers, so an entry must be removed before it goes.
 */
#include "components/text_entry_host.h"

#include <algorithm>
#include <utility>

#include "common/cp932.h"
#include "components/edit.h"
#include "scene/mira_base_list.h"

namespace mira {

namespace {

constexpr int32_t VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18;

// Committed and composed text carries no control characters: line breaks come from the Return key.
std::string TextOf(const std::string& utf8) {
  std::string clean;
  // Tabs and line breaks are dropped here; bytes of 0x80 and above pass, so multi-byte UTF-8
  // reaches the CP932 conversion whole.
  for (char c : utf8)
    if (uint8_t(c) >= 0x20 && c != 0x7F) clean += c;
  return Utf8ToCp932(clean);
}

}  // namespace

TTextEntryHost& TextEntries() {
  // Made on first use and kept for the rest of the process.
  static TTextEntryHost host;
  return host;
}

void TTextEntryHost::Add(TMiraTextEntry* e) { entries_.push_back(e); }

void TTextEntryHost::Remove(TMiraTextEntry* e) {
  std::erase(entries_, e);
  // Losing the keyboard owner also ends its key repeat.
  if (owner_ == e) owner_ = nullptr, held_ = 0;
  if (dragging_ == e) dragging_ = nullptr;
}

void TTextEntryHost::SetKeyboardOwner(TMiraTextEntry* e) {
  if (e == owner_) return;
  TMiraTextEntry* old = owner_;
  owner_ = e;
  held_ = 0;
  // Only the old owner's panel is marked dirty.
  if (old && old->NativeVisible()) AddDirty(old->PanelRect());  // its caret goes
}

TMiraTextEntry* TTextEntryHost::Owner(TMiraBaseList& scene) const {
  // Any other case returns null, so the input falls through to the scene.
  return owner_ && owner_->Owner() == &scene && owner_->NativeVisible() && owner_->Enabled() ? owner_ : nullptr;
}

bool TTextEntryHost::KeyDown(TMiraBaseList& scene, int32_t vk) {
  // Modifier state is tracked even when no entry takes the key.
  if (vk == VK_SHIFT) shift_ = true;
  if (vk == VK_CONTROL) ctrl_ = true;
  TMiraTextEntry* e = Owner(scene);
  if (!e) return false;
  // While the input method composes, the keys are its own.
  if (!e->Composition().empty()) return true;
  // A modifier repeats nothing and clears held_, so pressing Shift while a letter is held stops
  // that letter's repeat; each key-down waits the full delay again.
  held_ = vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU ? 0 : vk;
  countdown_ = kRepeatDelay;
  e->KeyPress(vk, shift_, ctrl_);
  return true;
}

void TTextEntryHost::KeyUp(int32_t vk) {
  if (vk == VK_SHIFT) shift_ = false;
  if (vk == VK_CONTROL) ctrl_ = false;
  // Releasing some other key leaves the held key repeating.
  if (vk == held_) held_ = 0;
}

void TTextEntryHost::Step(int32_t frame_ms) {
  if (!held_ || !owner_ || !owner_->NativeVisible() || !owner_->Enabled() || !owner_->Composition().empty()) return;
  // frame_ms is clamped to 0..60000, so a negative frame never holds back the repeat.
  countdown_ -= std::clamp(frame_ms, 0, 60000);
  // A long frame gives a few repeats, not a burst.
  for (int n = 0; countdown_ <= 0 && n < 4 && owner_; ++n) {
    // owner_ is checked on each pass because a key press may move or clear the keyboard owner.
    countdown_ += kRepeatInterval;
    owner_->KeyPress(held_, shift_, ctrl_);
  }
  // A backlog left after four repeats is dropped, e.g. a 1000 ms frame past the delay gives four
  // presses and the next one 50 ms later.
  if (countdown_ <= 0) countdown_ = kRepeatInterval;
}

void TTextEntryHost::Text(TMiraBaseList& scene, const std::string& utf8) {
  if (TMiraTextEntry* e = Owner(scene)) e->Commit(TextOf(utf8));
}

void TTextEntryHost::Compose(TMiraBaseList& scene, const std::string& utf8) {
  if (TMiraTextEntry* e = Owner(scene)) e->Compose(TextOf(utf8));
}

bool TTextEntryHost::MouseDown(TMiraBaseList& scene, int32_t x, int32_t y, bool left) {
  // The entry made last lies on top.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    TMiraTextEntry* e = *it;
    if (e->Owner() != &scene || !e->NativeVisible() || !Contains(e->PanelRect(), x, y)) continue;
    if (left && e->Enabled()) {
      e->PointerDown(x, y, shift_);
      // PointerDown may remove the entry, so the drag is recorded only while it is still listed.
      if (std::find(entries_.begin(), entries_.end(), e) != entries_.end()) dragging_ = e;
    }
    // A click inside a shown entry is taken even when it is a right click or the entry is
    // disabled, so the scene never sees it.
    return true;
  }
  return false;
}

bool TTextEntryHost::MouseUp(bool left) {
  if (!left || !dragging_) return false;
  dragging_ = nullptr;
  return true;
}

void TTextEntryHost::MouseMove(int32_t x, int32_t y) {
  if (dragging_) dragging_->PointerDrag(x, y);
}

void TTextEntryHost::AddDirty(const TRect& r) {
  // Empty rectangles and exact duplicates are not stored; overlapping ones are kept separately.
  if (r.Empty() || std::find(dirty_.begin(), dirty_.end(), r) != dirty_.end()) return;
  dirty_.push_back(r);
}

// Hands the list over and leaves it empty.
std::vector<TRect> TTextEntryHost::TakeDirty() { return std::exchange(dirty_, {}); }

bool TTextEntryHost::AnyShown(TMiraBaseList& scene) const {
  for (TMiraTextEntry* e : entries_)
    if (e->Owner() == &scene && e->NativeVisible()) return true;
  return false;
}

void TTextEntryHost::Draw(TMiraBaseList& scene, TCustomDIBX& picture, const TRect& clip) const {
  for (TMiraTextEntry* e : entries_)
    if (e->Owner() == &scene && e->NativeVisible()) e->DrawOn(picture, clip);
}

bool TTextEntryHost::TextInputWanted(TMiraBaseList& scene, TRect& caret) const {
  TMiraTextEntry* e = Owner(scene);
  // A read-only entry wants no text input, so the input method stays off.
  if (!e || e->ReadOnly()) return false;
  caret = e->CaretRect();
  return true;
}

}  // namespace mira
