#include "shell/screen_manager.h"

#include <vector>

#include "platform/display.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"

namespace mira {

TScreenManager::TScreenManager(platform::Display& display, int32_t scene_width, int32_t scene_height)
    : display_(display), width_(scene_width), height_(scene_height) {
  scene_surface_.SetSize(scene_width, scene_height, 32);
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
