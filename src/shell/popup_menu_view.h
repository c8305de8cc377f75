// The player's popup menu drawn over the game picture, as a Windows popup menu looks and works:
// it opens with its corner at the pointer (flipped to the other side where the picture ends),
// the item under the pointer or chosen with the arrow keys is highlighted, a click or Enter
// chooses it, Escape or a click elsewhere closes the menu. Checked items carry a tick, each item
// its shortcut on the right.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/rect.h"

namespace mira {

namespace platform {
struct WindowEvents;
}
class TCustomDIBX;
class TDialogPainter;

struct TMenuEntry {
  std::string caption;   // CP932; empty for a separator
  std::string shortcut;  // shown right-aligned, e.g. "Alt+1"
  bool checked = false;
};

class TPopupMenuView {
 public:
  // Lays the menu out for a picture of width x height with the pointer at (x, y).
  TPopupMenuView(std::vector<TMenuEntry> entries, int32_t x, int32_t y, int32_t width, int32_t height,
                 TDialogPainter& painter);

  // Where the menu lies on the picture.
  const TRect& Bounds() const { return bounds_; }
  bool Open() const { return open_; }
  // The index of the chosen entry once closed, -1 when closed without a choice.
  int32_t Chosen() const { return chosen_; }
  int32_t Highlighted() const { return highlight_; }
  bool Changed() const { return changed_; }

  // Draws the menu at its place onto `target`.
  void Draw(TDialogPainter& painter, TCustomDIBX& target);

  void MouseMove(int32_t x, int32_t y);
  void MouseDown(bool left);
  void MouseUp(bool left);
  void KeyDown(int32_t vk);
  void Close() { Finish(-1); }
  platform::WindowEvents Routes();

 private:
  int32_t EntryAt(int32_t x, int32_t y) const;
  void Step(int32_t direction);
  void Finish(int32_t chosen);

  std::vector<TMenuEntry> entries_;
  std::vector<TRect> rows_;  // each entry's place on the picture
  TRect bounds_;
  int32_t caption_x_ = 0, shortcut_right_ = 0;
  int32_t highlight_ = -1, chosen_ = -1;
  int32_t mouse_x_ = -1, mouse_y_ = -1;
  int32_t open_x_ = 0, open_y_ = 0;  // where the pointer was when the menu opened
  bool armed_ = false;  // the pointer moved, or a button went down over the menu, since it opened
  bool open_ = true, changed_ = true;
};

}  // namespace mira
