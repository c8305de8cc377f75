#include "shell/screen_manager.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "components/text_entry_host.h"
#include "platform/display.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"

namespace mira {

TModeChoice ChooseDisplayModes(const std::vector<platform::DisplayMode>& all, int32_t scene_width,
                               int32_t scene_height, int32_t preferred_width, int32_t preferred_height,
                               int32_t desktop_bit_count) {
  TModeChoice c;
  auto preferred = [&](const platform::DisplayMode& m) {
    return m.width == preferred_width && m.height == preferred_height;
  };
  auto desktop = [&](const platform::DisplayMode& m) { return m.bit_count == desktop_bit_count; };
  for (const platform::DisplayMode& m : all) {
    if (m.width < scene_width || m.height < scene_height || m.bit_count <= 15) continue;
    c.modes.push_back(m);
    bool better = c.best < 0;
    if (!better) {
      const platform::DisplayMode& b = c.modes[size_t(c.best)];
      if (preferred(m) && !preferred(b)) {
        better = true;
      } else if (preferred(m) && preferred(b)) {
        better = (desktop(m) && !desktop(b)) || (desktop(m) && desktop(b) && m.refresh_rate < b.refresh_rate);
      }
    }
    if (better) c.best = int32_t(c.modes.size()) - 1;
  }
  return c;
}

TScreenManager::TScreenManager(platform::Display& display, int32_t scene_width, int32_t scene_height,
                               int32_t preferred_width, int32_t preferred_height)
    : display_(display), width_(scene_width), height_(scene_height) {
  TModeChoice c = ChooseDisplayModes(display.Modes(), scene_width, scene_height, preferred_width, preferred_height,
                                     display.DesktopBitCount());
  modes_ = std::move(c.modes);
  BestMode = c.best;
  scene_surface_.SetSize(scene_width, scene_height, 32);
}

bool TScreenManager::ModeAt(int32_t index, platform::DisplayMode& out) const {
  if (index < 0 || index >= ModeCount()) return false;
  out = modes_[size_t(index)];
  return true;
}

void TScreenManager::SetMode(int32_t index) {
  if (index < 0 || index >= ModeCount()) index = -1;
  if (index == mode_) return;
  bool was_full = mode_ >= 0, full = index >= 0;
  if (was_full != full && !display_.SetFullScreen(full)) {
    mode_ = -1;
    return;
  }
  mode_ = index;
  FrameCount = 0;
}

void TScreenManager::Present(TMiraBaseList& scene) {
  std::vector<TRect> changed;
  auto add = [&](const TRect& r) {
    if (r.Right > r.Left && r.Bottom > r.Top) changed.push_back(r);
  };
  // Zooms of no use (none, or past what a panel can show) present the scene as it is.
  int32_t zoom = scene.ViewScale > 0 && scene.ViewScale <= kMaxViewScale ? scene.ViewScale : 100;
  bool whole = zoom % 100 != 0;
  if (whole) {
    add({0, 0, width_, height_});
  } else if (scene.UpdateRect.Right > scene.UpdateRect.Left && scene.UpdateRect.Bottom > scene.UpdateRect.Top) {
    add(scene.UpdateRect);
  } else {
    for (const TRect& r : scene.ActiveScreen()->DirtyRects.Rects()) add(r);
  }
  // Text entries that changed are presented again even where the scene did not change.
  if (!changed.empty() || TextEntries().HasDirty()) {
    TCustomDIBX* shown = &scene_surface_;
    std::vector<platform::PixelRect> rects;
    if (zoom == 100) {
      for (const TRect& r : changed) rects.push_back({r.Left, r.Top, r.Right, r.Bottom});
    } else {
      shown = ZoomedPanel(changed, zoom, whole);
      if (whole) {
        rects.push_back({0, 0, width_, height_});
      } else {
        for (const TRect& r : changed) rects.push_back(ZoomRect(r, zoom, width_, height_));
      }
    }
    shown = WithTextEntries(scene, shown, rects);
    platform::PictureView view{shown->Lock(0, 0), shown->Pitch(), width_, height_};
    display_.Present(view, rects);
    shown->Unlock();
    ++FrameCount;
  }
  scene.ClearDirtyRects();
}

// The text entries lie over the presented picture, never in the scene's surfaces: where any is
// shown (or one changed), the presented rectangles are copied into a picture of their own and
// the entries drawn over them.
TCustomDIBX* TScreenManager::WithTextEntries(TMiraBaseList& scene, TCustomDIBX* shown,
                                             std::vector<platform::PixelRect>& rects) {
  TTextEntryHost& host = TextEntries();
  std::vector<TRect> dirty = host.TakeDirty();
  if (dirty.empty() && !host.AnyShown(scene)) return shown;
  for (const TRect& r : dirty) rects.push_back({r.Left, r.Top, r.Right, r.Bottom});
  if (overlay_.Width() != width_ || overlay_.Height() != height_) overlay_.SetSize(width_, height_, 32);
  for (const platform::PixelRect& p : rects) {
    const TRect r = Intersect(Rect(p.left, p.top, p.right, p.bottom), Rect(0, 0, width_, height_));
    if (r.Empty()) continue;
    overlay_.Draw(r.Left, r.Top, shown, r, false, false, false);
    host.Draw(scene, overlay_, r);
  }
  return &overlay_;
}

platform::PixelRect TScreenManager::ZoomRect(const TRect& r, int32_t zoom, int32_t width, int32_t height) {
  auto at = [&](int32_t v, int32_t limit) { return int32_t(std::min<int64_t>(int64_t(v) * zoom / 100, limit)); };
  return {at(r.Left, width), at(r.Top, height), at(r.Right, width), at(r.Bottom, height)};
}

// The panel keeps the game's size and shows the scene at the zoom from its top-left corner: a
// larger view is cut at the panel's edges, a smaller one leaves the rest of the panel black.
TCustomDIBX* TScreenManager::ZoomedPanel(const std::vector<TRect>& changed, int32_t zoom, bool whole) {
  if (zoomed_.Width() != width_ || zoomed_.Height() != height_) {
    zoomed_.SetSize(width_, height_, 32);
    whole = true;
  }
  if (whole) {
    zoomed_.Fill(0);
    platform::PixelRect all = ZoomRect({0, 0, width_, height_}, zoom, INT32_MAX, INT32_MAX);
    zoomed_.StretchDraw({all.left, all.top, all.right, all.bottom}, &scene_surface_, {0, 0, width_, height_}, false,
                        false, false, 255);
    return &zoomed_;
  }
  // A whole-number zoom maps each changed rectangle onto whole pixels of the panel.
  for (const TRect& r : changed) {
    platform::PixelRect d = ZoomRect(r, zoom, INT32_MAX, INT32_MAX);
    zoomed_.StretchDraw({d.left, d.top, d.right, d.bottom}, &scene_surface_, r, false, false, false, 255);
  }
  return &zoomed_;
}

}  // namespace mira
