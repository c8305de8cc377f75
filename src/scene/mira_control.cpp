// The control tree, geometry, invalidation, drawing and hit testing.
#include "scene/mira_control.h"

#include <algorithm>
#include <cmath>

#include "common/cp932.h"
#include "graphics/dibx.h"
#include "scene/child_areas.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "scene/pattern_surfaces.h"

namespace mira {

// Children are deleted from the back. Each child's own destructor removes it from this list
// through RemoveChild, which ends the loop.
TMiraControl::~TMiraControl() {
  // The area the control covered must be repainted without it.
  if (Owner() && !Owner()->Destroying()) Invalidate();
  while (!children_.empty()) delete children_.back();
  if (parent_) parent_->RemoveChild(this);
  parent_ = nullptr;
  // The motion goes before the scene is told, and Forget then drops every pointer the scene kept
  // to this control.
  DetachMotion();
  if (Owner()) Owner()->Forget(this);
}

void TMiraControl::Created() {
  TMiraComponent::Created();
  visible_ = true;
  reserved_ = Rect(0, 0, 1, 1);
  // A new control may be the one to take the keyboard, so a missing focus triggers a refocus
  // request.
  if (Owner() && !Owner()->Focus()) Owner()->RequestRefocus();
}

bool TMiraControl::AniPaused() const {
  // A system-named control follows its parent's pause state, up the chain.
  if (IsSystemName(Name()) && parent_) return parent_->AniPaused();
  return ani_paused_;
}

void TMiraControl::SetHighlighted(bool on) {
  // An unchanged highlight causes no repaint.
  if (on == highlighted_) return;
  highlighted_ = on;
  Invalidate();
}

// ---- the tree ------------------------------------------------------------------------------

TMiraControl* TMiraControl::GetChild(int32_t index) const {
  // A negative or too large index gives nullptr.
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[size_t(index)];
}

TMiraBase* TMiraControl::GetBase() { return parent_ ? parent_->GetBase() : nullptr; }

TCustomDIBX* TMiraControl::GetSurface() { return parent_ ? parent_->GetSurface() : nullptr; }

// Here a control counts as visible only if it and its parent chain are, and one without parent_ is
// not.
bool TMiraControl::GetVisible() const { return visible_ && parent_ && parent_->GetVisible(); }

bool TMiraControl::IsAncestorOf(const TMiraObject* object) const {
  if (!object) return false;
  // Only the object's ancestors are checked, so a control is not its own ancestor; null gives
  // false.
  for (TMiraControl* p = const_cast<TMiraObject*>(object)->GetParent(); p; p = p->GetParent())
    if (p == this) return true;
  return false;
}

bool TMiraControl::IsInCabinet() const {
  for (TMiraControl* p = parent_; p; p = p->GetParent())
    if (p->GetCompoType() == LT_CABINET) return true;
  return false;
}

bool TMiraControl::IsShownOnActiveBase() {
  TMiraBase* base = GetBase();
  return base && Owner() && base == Owner()->ActiveScreen();
}

void TMiraControl::AddChild(TMiraControl* child) {
  // A child already in the list is not added twice.
  if (std::find(children_.begin(), children_.end(), child) == children_.end()) children_.push_back(child);
}

void TMiraControl::RemoveChild(TMiraControl* child) { std::erase(children_, child); }

bool TMiraControl::DrawsBefore(const TMiraControl* a, const TMiraControl* b) {
  if (a == b) return false;
  // The flip snapshot lies over everything else.
  const bool a_snap = a->Name() == "\x01\x01", b_snap = b->Name() == "\x01\x01";
  // The snapshot named "\x01\x01" sorts after everything, so it is drawn last, on top.
  if (a_snap != b_snap) return b_snap;
  const bool a_sys = IsSystemName(a->Name()), b_sys = IsSystemName(b->Name());
  // System-named controls are drawn before the others.
  if (a_sys != b_sys) return a_sys;
  // The sums are 64-bit, so two large priorities cannot overflow. Example: 10+0 against 5+6 puts a
  // first, since 10 < 11.
  const int64_t pa = int64_t(a->Priority()) + a->MotionPriority();
  const int64_t pb = int64_t(b->Priority()) + b->MotionPriority();
  if (pa != pb) return pa < pb;
  return a->Name().compare(b->Name()) < 0;  // ordinal, bytes unsigned
}

// A stable sort keeps children of equal rank in their current order.
void TMiraControl::SortChildren() { std::stable_sort(children_.begin(), children_.end(), DrawsBefore); }

// What adding and sorting again gives, without sorting a list that is already in order: a scene
// being loaded adds its controls one by one.
void TMiraControl::InsertChildInOrder(TMiraControl* child) {
  // A child already present, or a list out of order, takes the slow path of adding and sorting.
  if (std::find(children_.begin(), children_.end(), child) != children_.end() ||
      !std::is_sorted(children_.begin(), children_.end(), DrawsBefore)) {
    AddChild(child);
    SortChildren();
    return;
  }
  // upper_bound places the child after every child of equal rank, exactly where appending and a
  // stable sort would put it.
  children_.insert(std::upper_bound(children_.begin(), children_.end(), child, DrawsBefore), child);
}

void TMiraControl::SetParent(TMiraControl* parent) { AttachTo(parent, true); }

void TMiraControl::AttachTo(TMiraControl* parent, bool keep_order) {
  // Refused: the same parent, itself, one of its own descendants (which would make a cycle), and
  // any screen.
  if (parent == parent_ || parent == this || IsAncestorOf(parent) || IsScreen()) return;
  // The old place is marked dirty before the move and the new one after it.
  Invalidate();
  if (TMiraControl* old = parent_) {
    old->RemoveChild(this);
    if (old->GetCompoType() == LT_CABINET) CabinetDetached();
  }
  parent_ = parent;
  GeometryChanged();
  if (parent) {
    if (keep_order) {
      parent->InsertChildInOrder(this);
    } else {
      parent->AddChild(this);
    }
    // The cabinet hooks run after the tree has changed: detached once the old parent lost it,
    // attached once the new one holds it.
    if (parent->GetCompoType() == LT_CABINET) CabinetAttached();
  }
  Invalidate();
  RefocusAfterMove();
}

// A control that moved may have taken the focus away from its screen, or may now be the best
// candidate on the active one.
void TMiraControl::RefocusAfterMove() {
  TMiraBaseList* scene = Owner();
  if (!scene) return;
  TMiraControl* focus = scene->Focus();
  const bool on_active = IsShownOnActiveBase();
  // The focus is kept when this control is on the active screen and neither holds nor contains it,
  // or when a focus exists and this control is off the active screen; every other case clears it.
  if (focus != this && !IsAncestorOf(focus) && on_active) return;
  if (focus && !on_active) return;
  scene->ClearFocus();
}

void TMiraControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  TMiraBaseList* scene = Owner();
  if (!visible) {
    // Hiding marks the area dirty while still visible, because Invalidate adds nothing for a
    // hidden control; showing sets the flag first for the same reason.
    Invalidate();
    visible_ = false;
    // Hiding the focused control, or one of its ancestors, drops the focus.
    if (scene && scene->Focus() && (scene->Focus() == this || IsAncestorOf(scene->Focus()))) {
      scene->ClearFocus();
    }
  } else {
    visible_ = true;
    Invalidate();
    if (scene && !scene->Focus()) scene->RequestRefocus();
  }
}

// ---- motion --------------------------------------------------------------------------------

void TMiraControl::AttachMotion(std::unique_ptr<TMiraMotion> motion) {
  // Any old motion is detached first, so its offsets and priority are reset before the new one
  // takes over.
  DetachMotion();
  motion_ = std::move(motion);
  GeometryChanged();
}

void TMiraControl::DetachMotion() {
  if (!motion_) return;
  // Without a motion the control returns to its own position and draw order.
  motion_offset_x_ = motion_offset_y_ = 0;
  SetMotionPriority(0);
  motion_.reset();
  GeometryChanged();
}

void TMiraControl::SetMotionOffset(int32_t x, int32_t y) {
  motion_offset_x_ = x, motion_offset_y_ = y;
  GeometryChanged();
}

namespace {
// One loader serves every control; without one no motion is ever made.
TMiraControl::TMotionLoader g_motion_loader = nullptr;
}

void TMiraControl::SetMotionLoader(TMotionLoader loader) { g_motion_loader = loader; }

bool TMiraControl::IsMotionFile(const std::string& name) {
  // Names shorter than four characters are rejected; the suffix is compared with SameText.
  return name.size() >= 4 && SameText(std::string_view(name).substr(name.size() - 4), ".mmt");
}

std::unique_ptr<TMiraMotion> TMiraControl::MakeMotion(const std::string& file) {
  return g_motion_loader ? g_motion_loader(*this, file) : nullptr;
}

void TMiraControl::LoadMotion(const std::string& file) {
  // The old motion is dropped even when the new file yields none, so a failed load leaves the
  // control without a motion.
  DetachMotion();
  if (std::unique_ptr<TMiraMotion> m = MakeMotion(file)) AttachMotion(std::move(m));
}

// Resets the control as DetachMotion does, but hands the motion to the caller instead of
// destroying it.
std::unique_ptr<TMiraMotion> TMiraControl::ReleaseMotion() {
  if (!motion_) return nullptr;
  motion_offset_x_ = motion_offset_y_ = 0;
  SetMotionPriority(0);
  std::unique_ptr<TMiraMotion> m = std::move(motion_);
  GeometryChanged();
  return m;
}

void TMiraControl::RestartMotion() {
  if (motion_) motion_->Restart();
}

// ---- geometry ------------------------------------------------------------------------------

void TMiraControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  // The old bounds are marked dirty, then the new ones, and every descendant hears of the move.
  Invalidate();
  left_ = left, top_ = top, width_ = width, height_ = height;
  GeometryChanged();
  Invalidate();
  PositionChanged();
}

int32_t TMiraControl::Anchor(bool vertical, int64_t z) const {
  return Anchor(vertical, z, PositionIgnoresAnchorAndZoom());
}

int32_t TMiraControl::Anchor(bool vertical, int64_t z, bool fixed) const {
  // A fixed control has no anchor.
  if (fixed) return 0;
  const int64_t off = vertical ? offset_y_ : offset_x_;
  const int64_t size = vertical ? height_ : width_;
  // z is in 1/256 units and 256 means no scaling. Example: offset 40 at z 512 becomes 80; with a
  // flip and size 100 the anchor is 100-80-1 = 19.
  const int64_t scaled = z == 256 ? off : z * off / 256;
  if (GetFlagProp(vertical ? PR_FLIPV : PR_FLIPH)) return Clamp32(size - scaled - 1);
  return Clamp32(scaled);
}

int32_t TMiraControl::Position(bool vertical, int64_t z) const {
  return Position(vertical, z, PositionIgnoresAnchorAndZoom());
}

int32_t TMiraControl::Position(bool vertical, int64_t z, bool fixed) const {
  const int64_t pos = vertical ? top_ : left_;
  // A motion overrides the zoom: the position plus the motion offset, unscaled.
  if (motion_) return Clamp32(pos + (vertical ? motion_offset_y_ : motion_offset_x_));
  // Example: left 100 at z 128 gives 50.
  if (pos_zoomed_ && !fixed) return Clamp32(z * pos / 256);
  return int32_t(pos);
}

int32_t TMiraControl::Zoom(bool vertical) const { return GetIntProp(vertical ? PR_ZOOMY : PR_ZOOMX); }

int32_t TMiraControl::ScreenCoord(bool vertical, bool fixed) {
  // A zoomed child of an image control lies on the parent's picture, scaled as the picture is.
  TCustomDIBX *own = nullptr, *ps = nullptr;
  // This path is taken only for a zoomed position under a non-screen parent, with no motion, not
  // fixed, both draw surfaces present, and the same zoom on this axis.
  if (pos_zoomed_ && parent_ && !parent_->IsScreen() && !motion_ && !fixed &&
      (ps = parent_->GetDrawSurface()) &&
      (own = GetDrawSurface()) &&
      GetIntProp(vertical ? PR_ZOOMY : PR_ZOOMX) == parent_->GetIntProp(vertical ? PR_ZOOMY : PR_ZOOMX)) {
    const int64_t psize = vertical ? ps->Height() : ps->Width();
    const int64_t pdim = vertical ? parent_->Height() : parent_->Width();
    const int64_t osize = vertical ? own->Height() : own->Width();
    // d is the parent's picture size per parent unit in 16.16 fixed point: a 200-pixel picture on
    // a parent 100 wide gives 131072.
    const int64_t d = pdim > 0 ? std::llrint(65536.0 * (double(psize) / double(pdim))) : 0;
    if (d > 0) {
      const int64_t start = int64_t(vertical ? top_ : left_) - (vertical ? offset_y_ : offset_x_);
      const bool flip = GetFlagProp(vertical ? PR_FLIPV : PR_FLIPH);
      // The start is the position minus the offset; a flipped control is measured from the far
      // edge of the parent's picture.
      const int64_t n = (flip ? psize - start - osize : start) * 65536;
      int64_t e = n / d;
      // The quotient is rounded up when the remainder exceeds 32767. Example: start 30 with d
      // 131072 gives n 1966080 and e 15.
      if (n % d > 32767) ++e;
      return Clamp32(parent_->ChildOrigin(vertical) + e);
    }
  }
  // The zoom only matters to a scaled anchor or a scaled position; most controls have neither,
  // and reading it is a virtual property lookup.
  const bool zoom_used = (vertical ? offset_y_ : offset_x_) != 0 || (pos_zoomed_ && !motion_);
  // 256 stands for no scaling when neither anchor nor position is zoomed.
  const int32_t z = zoom_used ? Zoom(vertical) : 256;
  // The coordinate is the position minus the anchor, plus the parent's child origin.
  int64_t v = int64_t(Position(vertical, z, fixed)) - Anchor(vertical, z, fixed);
  if (parent_) v += parent_->ChildOrigin(vertical);
  return Clamp32(v);
}

int32_t TMiraControl::DrawnScreenCoord(bool vertical) {
  const uint64_t pass = Owner() ? Owner()->DrawPass() : 0;
  // Outside drawing nothing is memoized; both axes are worked out on every call.
  if (pass == 0) return ScreenCoord(vertical, PositionIgnoresAnchorAndZoom());
  // Both axes are worked out once per stamp; a new stamp from GeometryChanged invalidates the
  // memo.
  if (screen_pass_ != pass) {
    const bool fixed = PositionIgnoresAnchorAndZoom();
    screen_x_ = ScreenCoord(false, fixed);
    screen_y_ = ScreenCoord(true, fixed);
    // Should working the position out have moved something, the memo is simply never used.
    screen_pass_ = pass;
  }
  return vertical ? screen_y_ : screen_x_;
}

int64_t TMiraControl::ChildOrigin(bool vertical) {
  const uint64_t pass = Owner() ? Owner()->DrawPass() : 0;
  // The child origin is this control's screen coordinate minus its scroll, so a scroll of 20
  // shifts every child 20 units back.
  if (pass == 0) return int64_t(DrawnScreenCoord(vertical)) - GetIntProp(vertical ? PR_SCROLLY : PR_SCROLLX);
  if (origin_pass_ != pass) {
    origin_x_ = int64_t(DrawnScreenCoord(false)) - GetIntProp(PR_SCROLLX);
    origin_y_ = int64_t(DrawnScreenCoord(true)) - GetIntProp(PR_SCROLLY);
    origin_pass_ = pass;
  }
  return vertical ? origin_y_ : origin_x_;
}

void TMiraControl::GeometryChanged() {
  if (TMiraBaseList* scene = Owner()) scene->GeometryChanged();
}

int32_t TMiraControl::GetScreenX() { return DrawnScreenCoord(false); }
int32_t TMiraControl::GetScreenY() { return DrawnScreenCoord(true); }
int32_t TMiraControl::GetLocalX() const {
  const int32_t z = Zoom(false);
  // The local coordinate is the position minus the anchor at the control's own zoom, with no
  // parent origin added.
  return Clamp32(int64_t(Position(false, z)) - Anchor(false, z));
}

int32_t TMiraControl::GetLocalY() const {
  const int32_t z = Zoom(true);
  return Clamp32(int64_t(Position(true, z)) - Anchor(true, z));
}

TPoint TMiraControl::GetScreenPoint() {
  // The anchor is not subtracted here, and the parent's scroll is taken away from its screen
  // coordinates.
  TPoint p{Position(false, Zoom(false)), Position(true, Zoom(true))};
  if (parent_) {
    p.X = Clamp32(int64_t(p.X) + parent_->GetScreenX() - parent_->GetIntProp(PR_SCROLLX));
    p.Y = Clamp32(int64_t(p.Y) + parent_->GetScreenY() - parent_->GetIntProp(PR_SCROLLY));
  }
  return p;
}

TRect TMiraControl::GetBoundsRect() { return BoundsRect(GetScreenX(), GetScreenY(), width_, height_); }

bool TMiraControl::ClipToParent(TRect& r) {
  // Clips r to this control's bounds and reports whether anything is left; callers use it on the
  // parent.
  r = Intersect(r, GetBoundsRect());
  return !r.Empty();
}

void TMiraControl::PositionChanged() {
  GeometryChanged();
  // The notice reaches every descendant.
  for (TMiraControl* c : children_) c->PositionChanged();
}

void TMiraControl::ClipChanged() {
  GeometryChanged();
  for (TMiraControl* c : children_) c->ClipChanged();
}

// ---- drawing -------------------------------------------------------------------------------

TRect TMiraControl::ScreenClipRect() {
  // The clip rectangle is local and is moved by the control's screen position.
  const TRect c = ClipRect();
  return BoundsRect(Clamp32(int64_t(GetScreenX()) + c.Left), Clamp32(int64_t(GetScreenY()) + c.Top), c.Width(),
                    c.Height());
}

void TMiraControl::Invalidate() {
  // Whatever is repainted is about to change, or has just changed.
  GeometryChanged();
  // Only a visible control adds a dirty rectangle.
  if (GetVisible()) InvalidateScreenRect(BoundsRect(GetScreenX(), GetScreenY(), width_, height_));
}

void TMiraControl::InvalidateScreenRect(TRect r) {
  TMiraBase* base = GetBase();
  if (!base) return;
  // The rectangle is clipped to the direct parent's bounds, then to the control's own clip, before
  // AdjustDirtyRect and the base.
  if (parent_ && !parent_->ClipToParent(r)) return;
  if (HasClip() && (r = Intersect(r, ScreenClipRect())).Empty()) return;
  AdjustDirtyRect(r);
  base->AddDirtyRect(r);
}

void TMiraControl::Draw() { DrawChildren(); }

std::vector<TRect> TMiraControl::ChildPaintBounds() {
  std::vector<TRect> out;
  out.reserve(children_.size());
  for (TMiraControl* child : children_) out.push_back(child->GetVisible() ? child->PaintBounds() : TRect{});
  return out;
}

void TMiraControl::DrawChildren(const TChildAreas* areas) {
  // Most controls have no children and no highlight: nothing to do (and no bounds to work out).
  if (children_.empty() && !highlighted_) return;
  TCustomDIBX* surface = GetSurface();
  if (!surface) return;
  // The surface's current clip is the area being repainted; it is set again after each child and
  // in FinishDraw.
  const TRect c = surface->GetClipRect();
  const TRect b = GetBoundsRect();
  const TRect bc = Intersect(b, c);
  if (bc.Empty()) return;
  // A highlighted control without children only draws its frame.
  if (children_.empty()) return FinishDraw(surface, b, c);
  // Areas counted for another number of children are ignored and every child is tested.
  if (areas && areas->Count() != children_.size()) areas = nullptr;
  // Only the children whose paint bounds meet the repainted area, in child order. (Children
  // draw without areas, so the list stays put while they draw.)
  const std::vector<uint32_t>* touching = areas ? &areas->Touching(bc) : nullptr;
  // A child's Draw must not change the list; should one do so anyway, the walk stops there.
  const size_t count = children_.size();
  const size_t steps = touching ? touching->size() : count;
  // The walk stops as soon as the child count changes.
  for (size_t k = 0; k < steps && children_.size() == count; ++k) {
    const size_t i = touching ? (*touching)[k] : k;
    TMiraControl* child = children_[i];
    TRect clip = bc;
    // Without areas each child is tested here; with areas Touching has already chosen them.
    if (!areas && (!child->GetVisible() || Intersect(clip, child->PaintBounds()).Empty())) continue;
    if (child->HasClip()) clip = Intersect(clip, child->ScreenClipRect());
    if (!clip.Empty()) {
      surface->SetClipRect(clip);
      child->Draw();
    }
    // Each child's clip is undone, so the next child starts from the repaint area.
    surface->ResetClipRect();
  }
  FinishDraw(surface, b, c);
}

void TMiraControl::FinishDraw(TCustomDIBX* surface, const TRect& bounds, const TRect& clip) {
  surface->SetClipRect(clip);
  // The highlight is a 2-pixel patterned frame on the full bounds, drawn after the children.
  if (highlighted_) surface->FrameRectPattern(bounds, 2, &HighlightPattern(), 0, 0);
}

TMiraControl* TMiraControl::HitTest(TPoint p, uint32_t mask) {
  if (!GetVisible()) return nullptr;
  const TRect b = GetBoundsRect();
  // A point outside this control rejects its descendants too, even where they stick out.
  if (!Contains(b, p.X, p.Y)) return nullptr;
  // Only values 0 to 7 can match. Mask 17 has bits 0 and 4 set, so it accepts IgnoreMouse 0 or 4.
  const bool candidate = ignore_mouse_ <= 7 && (mask >> ignore_mouse_ & 1) != 0;
  // Children are tried from the last one, the one drawn on top, and a child's hit wins even when
  // this control is no candidate.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it)
    if (TMiraControl* hit = (*it)->HitTest(p, mask)) return hit;
  return candidate ? this : nullptr;
}

TMiraControl* TMiraControl::FindFocusTarget() {
  // The deepest handler among the topmost visible children wins. This control itself qualifies
  // only if it handles keys and is not paused.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if (!(*it)->GetVisible()) continue;
    if (TMiraControl* t = (*it)->FindFocusTarget()) return t;
  }
  return handle_key_ && !Paused() ? this : nullptr;
}

}  // namespace mira
