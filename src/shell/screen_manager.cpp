#include "shell/screen_manager.h"

#include <utility>
#include <vector>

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
  std::vector<platform::PixelRect> rects;
  int32_t zoom = scene.ViewScale;
  auto add = [&](const TRect& r) {
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    rects.push_back({r.Left, r.Top, r.Right, r.Bottom});
  };
  bool whole = zoom % 100 != 0;
  if (whole) {
    add({0, 0, width_, height_});
  } else if (scene.UpdateRect.Right > scene.UpdateRect.Left && scene.UpdateRect.Bottom > scene.UpdateRect.Top) {
    add(scene.UpdateRect);
  } else {
    for (const TRect& r : scene.ActiveScreen()->DirtyRects.Rects()) add(r);
  }
  if (!rects.empty()) {
    // The display shows the picture at its own size; zooming the view is the display's scaling.
    platform::PictureView view{scene_surface_.Lock(0, 0), scene_surface_.Pitch(), width_, height_};
    display_.Present(view, rects);
    scene_surface_.Unlock();
    ++FrameCount;
  }
  scene.ClearDirtyRects();
}

}  // namespace mira
