#include "scene/mira_base.h"

#include <algorithm>

#include "scene/mira_base_list.h"

namespace mira {

namespace {

bool Near(const TRect& s, const TRect& r) {
  constexpr int64_t d = TClipList::kNear;
  return r.Left <= s.Right + d && r.Top <= s.Bottom + d && s.Left - d <= r.Right && s.Top - d <= r.Bottom;
}

bool Inside(const TRect& r, const TRect& s) {
  return r.Left >= s.Left && r.Top >= s.Top && r.Right <= s.Right && r.Bottom <= s.Bottom;
}

TRect Union(const TRect& a, const TRect& b) {
  return Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
              std::max(a.Bottom, b.Bottom));
}

}  // namespace

// A merged rectangle may now reach further neighbours, so merging starts over until nothing near
// is left.
void TClipList::Add(const TRect& rect) {
  TRect r = rect;
  for (size_t i = 0; i < rects_.size();) {
    if (!Near(rects_[i], r)) {
      ++i;
      continue;
    }
    if (Inside(r, rects_[i])) return;
    r = Union(r, rects_[i]);
    rects_.erase(rects_.begin() + ptrdiff_t(i));
    i = 0;
  }
  rects_.push_back(r);
  changed_ = true;
}

TMiraBase::TMiraBase(TMiraBaseList* scene) : TMiraControl(scene) { registered_by_scene_ = false; }

TCustomDIBX* TMiraBase::GetDrawSurface() {
  TMiraBaseList* scene = Owner();
  if (scene && scene->ActiveScreen() == this && scene->PresentationSurface() && !scene->TransitionRunning())
    return scene->PresentationSurface();
  return &Surface;
}

bool TMiraBase::IsShownOnActiveBase() { return Owner() && Owner()->ActiveScreen() == this; }

void TMiraBase::AddDirtyRect(const TRect& r) {
  // A control that repaints itself without going through Invalidate is changing too.
  if (Owner()) Owner()->GeometryChanged();
  const TRect c = Intersect(r, Rect(0, 0, Width(), Height()));
  if (!c.Empty()) DirtyRects.Add(c);
}

void TMiraBase::Draw() {
  if (!GetVisible()) return;
  TCustomDIBX* surface = GetDrawSurface();
  if (!surface || surface->IsEmpty()) return;
  const std::vector<TRect> rects = DirtyRects.Rects();
  if (rects.empty()) return;
  // Nothing moves while the screen repaints, so where each child paints is taken once, and
  // every control's screen position is worked out once.
  TMiraBaseList::TDrawPass pass(Owner());
  child_areas_.Build(ChildPaintBounds(), GetBoundsRect());
  for (const TRect& r : rects) {
    surface->ResetClipRect();
    surface->SetClipRect(r);
    if (Color() >= 0) {
      TRect area = Rect(0, 0, Width(), Height());
      if (HasClip()) area = Intersect(area, ClipRect());
      surface->FillRect(area, uint32_t(surface->ColorToPixel(Color())));
    }
    DrawChildren(&child_areas_);
  }
  surface->ResetClipRect();
}

void TMiraBase::ResizeSurfaces(int32_t width, int32_t height, int bit_count) {
  Surface.SetSize(width, height, bit_count);
  SpareSurface.SetSize(width, height, bit_count);
  SpareSurface.ColorKey = SpareSurface.ColorToPixel(0x800080);
  SetBounds(0, 0, width, height);
  AddFullDirtyRect();
}

}  // namespace mira
