// Screen presentation: the scene's final 32-bit surface, and each frame's copy of its changed
// parts to the display. Presented frames are counted for the frame-rate figure.
//
// The display here is always a 32-bit picture (a window texture or memory), so the scene surface
// is always 32 bits and a mode change never rebuilds it. The display's modes are listed so that
// scripts can see them and so that full screen needs a mode that holds the game screen, but full
// screen itself keeps the desktop's mode and scales the picture, keeping its aspect.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/dibx.h"
#include "platform/display.h"

namespace mira {

class TMiraBaseList;

// The usable full-screen modes of `all` (at least the scene's size, more than 15 bits per pixel)
// and the index among them of the best: the first usable mode, replaced by one of the preferred
// size; among those by one with the desktop's bit count, and among those by the lowest refresh
// rate listed. -1 when no mode is usable.
struct TModeChoice {
  std::vector<platform::DisplayMode> modes;
  int32_t best = -1;
};
TModeChoice ChooseDisplayModes(const std::vector<platform::DisplayMode>& all, int32_t scene_width,
                               int32_t scene_height, int32_t preferred_width, int32_t preferred_height,
                               int32_t desktop_bit_count);

class TScreenManager {
 public:
  // Lists the display's modes for this scene and a preferred full-screen size; starts windowed.
  TScreenManager(platform::Display& display, int32_t scene_width, int32_t scene_height, int32_t preferred_width,
                 int32_t preferred_height);

  TCustomDIBX* SceneSurface() { return &scene_surface_; }
  int SurfaceBitCount() const { return scene_surface_.BitCount(); }
  int32_t SceneWidth() const { return width_; }
  int32_t SceneHeight() const { return height_; }

  int32_t ModeCount() const { return int32_t(modes_.size()); }
  // The mode at `index`; false when there is none.
  bool ModeAt(int32_t index, platform::DisplayMode& out) const;
  // -1 windowed, else the index of the full-screen mode in use.
  int32_t Mode() const { return mode_; }
  bool FullScreen() const { return mode_ >= 0; }
  // Windowed (-1) or full screen in a listed mode; a display that refuses leaves it windowed.
  void SetMode(int32_t index);

  // Copies what changed this frame: the whole scene at a zoom that is not a multiple of 100,
  // else the transition's update rectangle when it has one, else the active screen's dirty
  // rectangles, each scaled by the zoom (the scene's ViewScale, percent; the picture keeps the
  // game's size and shows the zoomed scene from its top-left corner). Then both screens' dirty
  // lists are cleared.
  void Present(TMiraBaseList& scene);
  static constexpr int32_t kMaxViewScale = 1000;

  int32_t BestMode = -1;    // the full-screen mode chosen (@DisplayModeIndex), -1 when none
  int32_t FrameCount = 0;   // presented frames since the frame loop last read it
  double FrameRate = 0;     // the frame loop's figure

 private:
  static platform::PixelRect ZoomRect(const TRect& r, int32_t zoom, int32_t width, int32_t height);
  TCustomDIBX* ZoomedPanel(const std::vector<TRect>& changed, int32_t zoom, bool whole);
  TCustomDIBX* WithTextEntries(TMiraBaseList& scene, TCustomDIBX* shown, std::vector<platform::PixelRect>& rects);

  platform::Display& display_;
  int32_t width_, height_;
  std::vector<platform::DisplayMode> modes_;
  int32_t mode_ = -1;
  TDIBX scene_surface_;
  TDIBX zoomed_;   // the panel's picture while the view is zoomed
  TDIBX overlay_;  // the presented picture with the text entries over it
};

}  // namespace mira
