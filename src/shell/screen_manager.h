// Screen presentation: the scene's final 32-bit surface, and each frame's copy of its changed
// parts to the display. Presented frames are counted for the frame-rate figure.
//
// The display here is always a 32-bit picture (a window texture or memory), so the scene surface
// is always 32 bits. Display modes are not switched: full screen is the window's, at the
// desktop's own mode, so there is no list of modes and BestMode stays -1.
#pragma once
#include <cstdint>

#include "graphics/dibx.h"

namespace mira {

class TMiraBaseList;

namespace platform {
class Display;
}

class TScreenManager {
 public:
  TScreenManager(platform::Display& display, int32_t scene_width, int32_t scene_height);

  TCustomDIBX* SceneSurface() { return &scene_surface_; }
  int SurfaceBitCount() const { return scene_surface_.BitCount(); }
  int32_t SceneWidth() const { return width_; }
  int32_t SceneHeight() const { return height_; }
  int32_t BestMode() const { return -1; }

  // Copies what changed this frame: the whole scene at a zoom that is not a multiple of 100,
  // else the transition's update rectangle when it has one, else the active screen's dirty
  // rectangles, each scaled by the zoom. Then both screens' dirty lists are cleared.
  void Present(TMiraBaseList& scene);

  int32_t FrameCount = 0;   // presented frames since the frame loop last read it
  double FrameRate = 0;     // the frame loop's figure

 private:
  platform::Display& display_;
  int32_t width_, height_;
  TDIBX scene_surface_;
};

}  // namespace mira
