// The scene root: screens, registration and lookup, deletion, the update pass and drawing.
#include "scene/mira_base_list.h"

#include <algorithm>
#include <string_view>

#include "common/error.h"

namespace mira {

// The base component is given no owner, and both screens are built at once, so Screen() has an
// object to return as soon as construction ends.
TMiraBaseList::TMiraBaseList(int32_t width, int32_t height, int bit_count)
    : TMiraComponent(nullptr), width_(width), height_(height), bit_count_(bit_count) {
  MakeScreens();
}

TMiraBaseList::~TMiraBaseList() {
  // Set first so that every control destroyed below sees Destroying() and skips its repaint
  // request.
  destroying_ = true;
  while (!objects_.empty()) delete objects_.back();
  // The screens go only after every object, because the objects' destructors still reach them
  // (Forget clears each screen's Hover).
  screens_[0].reset();
  screens_[1].reset();
}

int32_t TMiraBaseList::GetIntProp(int32_t index) const {
  // Width and height are answered from the scene's own fields; every other index goes to the base
  // component.
  if (index == PR_WIDTH) return width_;
  if (index == PR_HEIGHT) return height_;
  return TMiraComponent::GetIntProp(index);
}

void TMiraBaseList::MakeScreens() {
  for (int i = 0; i < 2; ++i) {
    screens_[size_t(i)] = std::make_unique<TMiraBase>(this);
    TMiraBase& s = *screens_[size_t(i)];
    // The name is stored before Created, so the screen is already called "\x01BASE0" or
    // "\x01BASE1" while it sets itself up.
    s.StoreName(ScreenName(i));
    s.Created();
    s.ResizeSurfaces(width_, height_, bit_count_);
  }
}

void TMiraBaseList::Adopt(TMiraObject* o) {
  try {
    // If Created throws, the half-made object is deleted and the exception passes on, so New<T>
    // returns nothing.
    o->Created();
  } catch (...) {
    delete o;
    throw;
  }
}

// ---- registration and lookup ---------------------------------------------------------------

void TMiraBaseList::RegisterObject(TMiraObject* o) {
  // A second registration is ignored, so the automatic-name counts are not raised twice for one
  // object.
  if (IsRegistered(o)) return;
  objects_.push_back(o);
  o->listed_ = true;
  CountAutoName(o->Name(), 1);
}

void TMiraBaseList::UnregisterObject(TMiraObject* o) {
  auto it = std::find(objects_.begin(), objects_.end(), o);
  if (it == objects_.end()) return;
  // Keep a running update pass on the object that moved into the freed place.
  if (it - objects_.begin() < update_index_) --update_index_;
  objects_.erase(it);
  o->listed_ = false;
  CountAutoName(o->Name(), -1);
  // The object also leaves the deferred list, so FreeMarked never reaches it after it has left the
  // scene.
  std::erase(deferred_, o);
}

bool TMiraBaseList::IsRegistered(const TMiraObject* o) const {
  // A null pointer counts as not registered.
  return o && std::find(objects_.begin(), objects_.end(), o) != objects_.end();
}

int32_t TMiraBaseList::IndexOfName(const std::string& name) const {
  // This is a linear scan in creation order, and the first object with that exact name wins.
  for (size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i]->Name() == name) return int32_t(i);
  return -1;
}

TMiraObject* TMiraBaseList::FindObject(const std::string& name) {
  // The screen names are checked before the list, so they always resolve to the screens.
  if (name.empty() || name == ScreenName(0)) return ActiveScreen();
  if (name == std::string(1, kSystemNameMark) || name == ScreenName(1)) return InactiveScreen();
  const int32_t i = IndexOfName(name);
  // nullptr when no object carries the name.
  return i >= 0 ? objects_[size_t(i)] : nullptr;
}

TMiraControl* TMiraBaseList::FindControl(const std::string& name) {
  TMiraObject* o = FindObject(name);
  return o ? o->AsControl() : nullptr;
}

namespace {

const char* const kAutoNamePrefix = "object";

// The counter of an automatic name: the prefix and 1 to 9 digits without a leading zero; -1
// for any other name.
int64_t AutoNameCounter(std::string_view name, std::string_view prefix) {
  // The name must be longer than the prefix, so a bare "object" gives -1.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  const std::string_view tail = name.substr(prefix.size());
  // At most 9 digits keeps k below 10^9. "object07" is rejected for its leading zero, while
  // "object0" is accepted.
  if (tail.size() > 9 || (tail.size() > 1 && tail[0] == '0')) return -1;
  int64_t k = 0;
  for (char c : tail) {
    if (c < '0' || c > '9') return -1;
    // Example: "object12" gives 1 and then 12.
    k = k * 10 + (c - '0');
  }
  return k;
}

}  // namespace

void TMiraBaseList::CountAutoName(const std::string& name, int32_t delta) {
  const int64_t k = AutoNameCounter(name, kAutoNamePrefix);
  // Counters at or above kCountedAutoNames go untracked, and MakeAutoName then falls back to its
  // scan.
  if (k < 0 || k >= kCountedAutoNames) return;
  const size_t i = size_t(k);
  if (delta > 0) {
    // The table grows with zeros up to the counter it needs.
    if (auto_name_counts_.size() <= i) auto_name_counts_.resize(i + 1, 0);
    ++auto_name_counts_[i];
  } else if (i < auto_name_counts_.size() && auto_name_counts_[i] > 0 && --auto_name_counts_[i] == 0) {
    auto_name_floor_ = std::min(auto_name_floor_, i);
  }
}

void TMiraBaseList::NameChanging(const std::string& from, const std::string& to) {
  // A rename counts as losing the old name and gaining the new one.
  CountAutoName(from, -1);
  CountAutoName(to, 1);
}

// The smallest free counter is at most the number of objects, so the counts answer whenever
// the list is shorter than the counted range; otherwise one pass collects the counters in use.
std::string TMiraBaseList::MakeAutoName(const std::string& prefix) const {
  if (prefix == kAutoNamePrefix && int64_t(objects_.size()) < kCountedAutoNames) {
    // The floor only moves up here, lazily; it is mutable for that reason. Example: counts
    // [1,1,0,1] and floor 0 stop at 2, giving "object2".
    while (auto_name_floor_ < auto_name_counts_.size() && auto_name_counts_[auto_name_floor_] > 0)
      ++auto_name_floor_;
    return prefix + std::to_string(auto_name_floor_);
  }
  // With n objects at most n counters are taken, so one of 0..n is free and the loop below stops
  // within the table. Counters above n are ignored.
  std::vector<bool> used(objects_.size() + 1, false);
  for (const TMiraObject* o : objects_) {
    const int64_t k = AutoNameCounter(o->Name(), prefix);
    if (k >= 0 && size_t(k) < used.size()) used[size_t(k)] = true;
  }
  size_t k = 0;
  while (used[k]) ++k;
  return prefix + std::to_string(k);
}

// ---- deletion ------------------------------------------------------------------------------

void TMiraBaseList::MarkForDeletion(TMiraObject* o) {
  if (!IsRegistered(o)) return;
  // A second mark adds no second entry.
  if (!IsMarkedForDeletion(o)) deferred_.push_back(o);
  // The name is cleared at once, so lookups by name stop finding the object before it is freed.
  o->StoreName({});
}

bool TMiraBaseList::IsMarkedForDeletion(const TMiraObject* o) const {
  return std::find(deferred_.begin(), deferred_.end(), o) != deferred_.end();
}

void TMiraBaseList::Free(TMiraObject* o) {
  // Only an object still in the list is deleted.
  if (IsRegistered(o)) delete o;
}

void TMiraBaseList::FreeMarked() {
  // Freeing one object can free others (its children), which leave the list themselves.
  while (!deferred_.empty()) {
    TMiraObject* o = deferred_.front();
    // The entry is removed before Free, since freeing can change deferred_ through
    // UnregisterObject.
    deferred_.erase(deferred_.begin());
    Free(o);
  }
}

// ---- screens -------------------------------------------------------------------------------

TCustomWipe* TMiraBaseList::SetActiveScreen(int32_t index, int32_t transition_kind, bool start_new, bool reverse,
                                            int32_t elapsed, int32_t duration) {
  // Only the lowest bit counts: index 3 selects screen 1.
  active_index_ = index & 1;
  TCustomWipe* started = nullptr;
  if (start_new) {
    transition_.reset();
    Screen(0)->AddFullDirtyRect();
    Screen(1)->AddFullDirtyRect();
    // A transition needs both a nonzero kind and a presentation surface; otherwise the flip is
    // immediate.
    if (transition_kind != 0 && presentation_) {
      // The active screen has been painting into the presentation surface: its own Surface
      // takes that picture, which the transition starts from.
      TMiraBase* active = ActiveScreen();
      if (active->GetDrawSurface() != &active->Surface) active->Surface.Assign(active->GetDrawSurface());
      // CreateWipe may give nothing for the kind, and then the flip is immediate as well.
      transition_ = CreateWipe(transition_kind, presentation_, &active->Surface, &InactiveScreen()->Surface);
      if (transition_) {
        // A duration of 0 or below becomes 1.
        transition_->Duration = std::max(duration, 1);
        transition_->SetReverse(reverse);
        started = transition_.get();
      }
    }
    // The focus survives only if it lies on the new active screen. Otherwise it is dropped without
    // a focus-out event and the next input step picks a new one.
    if (!focus_ || focus_->GetBase() != ActiveScreen()) {
      focus_ = nullptr;
      refocus_requested_ = true;
    }
  }
  transition_kind_ = transition_kind;
  // The elapsed time reaches a running transition even when no new flip was started.
  if (transition_) transition_->Elapsed = elapsed;
  return started;
}

void TMiraBaseList::SetPresentationSurface(TCustomDIBX* surface) {
  // A transition drawing into the old surface cannot go on; its flip ends without it.
  if (surface != presentation_) transition_.reset();
  presentation_ = surface;
  // The active screen paints into this surface, so all of it is repainted.
  ActiveScreen()->AddFullDirtyRect();
}

void TMiraBaseList::SetSize(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  // Each screen keeps the scene's bit depth.
  for (auto& s : screens_) s->ResizeSurfaces(width, height, bit_count_);
}

void TMiraBaseList::ReleaseSurfaces() {
  // The screens' own surfaces are not released here; RecreateSurfaces rebuilds them.
  for (TMiraObject* o : objects_) o->ReleaseSurfaces();
}

void TMiraBaseList::RecreateSurfaces() {
  for (auto& s : screens_) {
    // Both surfaces are released before resizing, so they are rebuilt from scratch.
    s->Surface.Release();
    s->SpareSurface.Release();
    s->ResizeSurfaces(width_, height_, bit_count_);
  }
  // The picture cache rebuilds before any object takes its frames again.
  if (OnRecreateSurfaces) OnRecreateSurfaces();
  // A copy is walked, so objects joining or leaving the list meanwhile do not disturb the loop.
  for (TMiraObject* o : std::vector<TMiraObject*>(objects_)) o->RecreateSurfaces();
}

// ---- the frame -----------------------------------------------------------------------------

bool TMiraBaseList::Update(int32_t frame_ms) {
  Screen(0)->Update(frame_ms);
  Screen(1)->Update(frame_ms);
  // The loop uses the member index so that UnregisterObject can correct it while objects are freed
  // during the pass.
  for (update_index_ = 0; update_index_ < ObjectCount();) {
    TMiraObject* o = objects_[size_t(update_index_)];
    const bool in_cabinet = o->IsInCabinet();
    // The idle event is posted before the object's own update and even when it is paused. Objects
    // inside a cabinet get neither.
    if (!in_cabinet && !o->IsEventSuppressed()) o->PostEvent(PR_ONIDLE, {}, true);
    // A true result from Update means the object is finished and is freed; every other case moves
    // on.
    if (o->Paused() || IsMarkedForDeletion(o) || in_cabinet || !o->Update(frame_ms)) {
      ++update_index_;
      continue;
    }
    // Freeing moves the next object into this place (UnregisterObject keeps the index right
    // even when the scrapped object's children stood before it).
    if (IsRegistered(o)) Free(o);
  }
  FreeMarked();
  // Deferred deletions run after the pass. The result is always false.
  return false;
}

void TMiraBaseList::Draw() {
  // Cleared every frame, so a finished transition leaves no old rectangle to present.
  UpdateRect = {};
  Screen(0)->Draw();
  Screen(1)->Draw();
  if (transition_ && presentation_) {
    // The transition draws over the whole presentation surface, not a screen's last clip.
    presentation_->ResetClipRect();
    // UpdateRect is taken from the transition only when Step returns false; otherwise it stays
    // empty.
    if (!transition_->Step()) UpdateRect = transition_->UpdateRect;
  }
}

void TMiraBaseList::ClearDirtyRects() {
  Screen(0)->DirtyRects.Clear();
  Screen(1)->DirtyRects.Clear();
}

// ---- focus and closers ---------------------------------------------------------------------

void TMiraBaseList::SetFocus(TMiraControl* control) {
  // Setting the same control again posts no events.
  if (control == focus_) return;
  TMiraControl* old = focus_;
  // The old control gets a focus-out only while still registered and named, so one marked for
  // deletion, whose name is already empty, gets none.
  if (old && IsRegistered(old) && !old->Name().empty()) old->PostEvent(PR_ONFOCUSOUT);
  focus_ = control;
  if (control) control->PostEvent(PR_ONFOCUSIN);
  // The refocus request is cleared before FocusGained, which may set a focus again.
  refocus_requested_ = false;
  if (control) control->FocusGained();
}

void TMiraBaseList::Forget(TMiraControl* control) {
  if (!control) return;
  // Losing the focused control posts no events; a new focus is picked on the next input step.
  if (focus_ == control) {
    focus_ = nullptr;
    refocus_requested_ = true;
  }
  for (auto& s : screens_)
    if (s && s->Hover == control) s->Hover = nullptr;
  std::erase(right_click_closers_, control);
}

void TMiraBaseList::AddRightClickCloser(TMiraControl* c) {
  if (std::find(right_click_closers_.begin(), right_click_closers_.end(), c) == right_click_closers_.end())
    right_click_closers_.push_back(c);
}

void TMiraBaseList::RemoveRightClickCloser(TMiraControl* c) { std::erase(right_click_closers_, c); }

void TMiraBaseList::SetSoundEnabled(bool on) {
  sound_enabled_ = on;
  if (OnSoundEnabled) OnSoundEnabled(on);
}

void TMiraBaseList::SetDither(bool on) {
  // An unchanged setting triggers no callback and no repaint.
  if (on == dither_) return;
  dither_ = on;
  if (OnDitherChanged) OnDitherChanged(on);
  Screen(0)->AddFullDirtyRect();
  Screen(1)->AddFullDirtyRect();
}

// ---- reset ---------------------------------------------------------------------------------

void TMiraBaseList::Reset() {
  // The pointer position is kept across the rebuild and given to the new screens.
  const int32_t mx = ActiveScreen()->MouseX, my = ActiveScreen()->MouseY;
  EventQueue.Clear();
  // Objects deleted now skip their repaints; the flag is cleared once the old screens are gone, so
  // the new ones paint.
  destroying_ = true;
  while (!objects_.empty()) delete objects_.back();
  deferred_.clear();
  screens_[0].reset();
  screens_[1].reset();
  destroying_ = false;
  // The transition, focus and closers referred to the old scene and are dropped with it.
  transition_.reset();
  focus_ = nullptr;
  right_click_closers_.clear();
  MakeScreens();
  // The comma operator sets both coordinates on each screen.
  for (auto& s : screens_) s->MouseX = mx, s->MouseY = my;
}

}  // namespace mira
