// A screen of the scene: the root control of everything drawn on it, its dirty-rectangle list,
// its surfaces, and the mouse state the main window feeds it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "graphics/dibx.h"
#include "scene/child_areas.h"
#include "scene/mira_control.h"

namespace mira {

// The rectangles still to be repainted. Near rectangles merge so that the list stays short.
class TClipList {
 public:
  // Merge distance: rectangles less than this many pixels apart in both directions are joined.
  static constexpr int32_t kNear = 20;

  void Add(const TRect& r);
  void Clear() { rects_.clear(), changed_ = false; }
  int32_t Count() const { return int32_t(rects_.size()); }
  const TRect& operator[](int32_t i) const { return rects_[size_t(i)]; }
  const std::vector<TRect>& Rects() const { return rects_; }
  bool Changed() const { return changed_; }

 private:
  std::vector<TRect> rects_;
  bool changed_ = false;
};

class TMiraBase : public TMiraControl {
 public:
  enum : uint8_t { CAPTURE_LEFT = 4, CAPTURE_RIGHT = 8 };

  explicit TMiraBase(TMiraBaseList* scene);
  bool NeedsAutoName() const override { return false; }
  bool GetVisible() const override { return OwnVisible(); }
  TMiraBase* GetBase() override { return this; }
  TCustomDIBX* GetSurface() override { return GetDrawSurface(); }
  // The active screen paints straight into the presentation surface while no transition runs.
  TCustomDIBX* GetDrawSurface() override;
  bool IsShownOnActiveBase() override;

  // Clamps r to the screen and merges it into the dirty list.
  virtual void AddDirtyRect(const TRect& r);
  void AddFullDirtyRect() { AddDirtyRect(Rect(0, 0, Width(), Height())); }
  // Repaints every dirty rectangle: background colour, then the children in child order.
  void Draw() override;
  // Gives the screen's surfaces the scene size and depth.
  void ResizeSurfaces(int32_t width, int32_t height, int bit_count);

  TClipList DirtyRects;
  TDIBX Surface;
  TDIBX SpareSurface;  // keyed with 0x800080; kept for the transitions
  int32_t MouseX = 0, MouseY = 0;
  uint8_t LeftClick = 0, LeftClickPrev = 0, RightClick = 0, RightClickPrev = 0;
  uint8_t LeftHeld = 0, RightHeld = 0;
  uint8_t MouseMoved = 0;
  uint8_t CaptureFlags = 0;
  TMiraControl* Hover = nullptr;
  uint8_t WheelDown = 0, WheelDownPrev = 0, WheelUp = 0, WheelUpPrev = 0;
  std::string CursorFile;

 protected:
  bool IsScreenObject() const override { return true; }

 private:
  TChildAreas child_areas_;  // rebuilt by every Draw; kept for its storage
};

}  // namespace mira
