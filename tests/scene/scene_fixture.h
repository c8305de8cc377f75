// A small scene for the tests: 64 x 48 pixels, 32 bits, with a control class of the tests' own
// that fills its bounds rectangle with its colour.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/stream.h"
#include "scene/mira_base_list.h"

namespace mira::test {

// Fills its rectangle with PR_COLOR and saves as a box, so that scenes of it can be saved and
// loaded; zoom, flip and scroll are plain fields so geometry can be checked.
class TFillControl : public TMiraControl {
 public:
  using TMiraControl::TMiraControl;
  uint8_t GetCompoType() const override { return LT_BOX; }
  int32_t GetIntProp(int32_t index) const override {
    switch (index) {
      case PR_ZOOMX: return zoom_x;
      case PR_ZOOMY: return zoom_y;
      case PR_SCROLLX: return scroll_x;
      case PR_SCROLLY: return scroll_y;
      default: return TMiraControl::GetIntProp(index);
    }
  }
  bool GetFlagProp(int32_t index) const override {
    switch (index) {
      case PR_FLIPH: return flip_h;
      case PR_PAUSED: return paused;
      case PR_AUTOSCRAP: return autoscrap;
      case PR_RCLICKSCRAP: return rclick_scrap;
      default: return TMiraControl::GetFlagProp(index);
    }
  }
  std::string GetStrProp(int32_t index) const override {
    return index == PR_ONIDLE ? on_idle : TMiraControl::GetStrProp(index);
  }
  void Draw() override {
    if (TCustomDIBX* s = GetSurface()) s->FillRect(GetBoundsRect(), uint32_t(s->ColorToPixel(Color())));
    TMiraControl::Draw();
  }
  bool Update(int32_t frame_ms) override {
    ++updates;
    return TMiraControl::Update(frame_ms) || scrap_me;
  }
  bool CloseOnRightClick() override {
    ++closes;
    SetVisible(false);
    return true;
  }

  int32_t zoom_x = 256, zoom_y = 256, scroll_x = 0, scroll_y = 0;
  bool flip_h = false, paused = false, autoscrap = false, rclick_scrap = false, scrap_me = false;
  std::string on_idle;
  int updates = 0, closes = 0;
};

inline void RegisterFillControl() {
  TMiraBaseList::RegisterKind(LT_BOX, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TFillControl>(); });
}

class SceneTest : public ::testing::Test {
 protected:
  static constexpr int32_t kW = 64, kH = 48;
  SceneTest() { RegisterFillControl(); }

  TMiraBaseList scene{kW, kH};

  TMiraBase& Screen() { return *scene.ActiveScreen(); }
  // A named fill control on parent (the active screen by default).
  TFillControl* Make(const std::string& name, TMiraControl* parent, TRect r, int32_t color = 0xFFFFFF) {
    TFillControl* c = scene.New<TFillControl>();
    c->SetName(name);
    c->SetParent(parent ? parent : &Screen());
    c->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    c->SetIntProp(PR_COLOR, color);
    return c;
  }
  TFillControl* Make(const std::string& name, TRect r, int32_t color = 0xFFFFFF) {
    return Make(name, nullptr, r, color);
  }
  // One frame as the frame loop runs it (no interpreter), 16 ms.
  void Frame(int32_t ms = 16) {
    scene.InputStep(ms);
    scene.Update(ms);
    scene.Draw();
    scene.ClearDirtyRects();
  }
  // The queued events as "code:target" texts, oldest first.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < scene.EventQueue.Count(); ++i) {
      const TTimerData& e = scene.EventQueue[i];
      out.push_back(std::to_string(e.Code) + ":" + (e.Target ? e.Target->Name() : std::string("-")));
    }
    return out;
  }
  uint32_t Pixel(int x, int y) { return Screen().Surface.GetPixel(x, y) & 0xFFFFFF; }
  std::vector<uint8_t> Picture(TMiraBase& s) {
    const uint8_t* p = s.Surface.Lock(0, 0);
    return std::vector<uint8_t>(p, p + s.Surface.Pitch() * s.Surface.Height());
  }
};

// Handlers that make every mouse and key event of a control visible in the queue.
inline void SetAllHandlers(TMiraControl* c) {
  for (int32_t p : {PR_ONMOUSEMOVE, PR_ONMOUSEOUT, PR_ONLBTNDOWN, PR_ONLBTNUP, PR_ONRBTNDOWN, PR_ONRBTNUP,
                    PR_ONWHEELDOWN, PR_ONWHEELUP, PR_ONMOUSEIN, PR_ONKEYDOWN, PR_ONKEYUP, PR_ONKEYREPEAT,
                    PR_ONFOCUSIN, PR_ONFOCUSOUT})
    c->SetStrProp(p, "h" + std::to_string(p));
}

}  // namespace mira::test
