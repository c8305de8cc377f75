// The player's own small dialogs (the settings dialog) drawn on a 32-bit surface in the classic
// raised-grey look of Windows dialogs: text in the dialog font with its accelerator underlined,
// check boxes, a slider with ticks, push buttons and the dotted focus frame.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/dibx.h"
#include "graphics/rect.h"

namespace mira {

namespace platform {
class FontFace;
}

namespace dialog_colours {
constexpr uint32_t kFace = 0xD4D0C8;
constexpr uint32_t kLight = 0xFFFFFF;
constexpr uint32_t kShadow = 0x808080;
constexpr uint32_t kDark = 0x404040;
constexpr uint32_t kText = 0x000000;
constexpr uint32_t kWindow = 0xFFFFFF;
constexpr uint32_t kHighlight = 0x0A246A;
constexpr uint32_t kHighlightText = 0xFFFFFF;
}  // namespace dialog_colours

class TDialogPainter {
 public:
  // A dialog surface of width x height in the dialog font; false from Ok() when no font could be
  // opened (the reason in `why`).
  TDialogPainter(int32_t width, int32_t height, std::string& why);
  ~TDialogPainter();
  bool Ok() const { return font_ != nullptr; }

  TCustomDIBX& Surface() { return surface_; }
  int32_t LineHeight() const;

  // The width of `text` (CP932, "&" before the accelerator letter, "&&" for "&") as drawn.
  int32_t TextWidth(const std::string& text);
  // Draws `text` with its top-left corner at (x, y), the accelerator letter underlined; disabled
  // text is grey with a light shadow, as greyed dialog text is.
  void Text(int32_t x, int32_t y, const std::string& text, bool enabled);
  // The same in any colour (a highlighted menu item's text is white).
  void TextIn(int32_t x, int32_t y, const std::string& text, uint32_t colour);

  void Background();
  // A check box: a sunken white square of 13 x 13 at (x, y), with its mark when checked; grey
  // inside while pressed or disabled.
  void CheckBox(int32_t x, int32_t y, bool checked, bool pressed, bool enabled);
  // The tick of a check box or a checked menu item, 7 x 7 with its top-left corner at (x, y).
  void Tick(int32_t x, int32_t y, uint32_t colour);
  // The raised frame of a menu or button face over `r`.
  void RaisedFrame(const TRect& r) { Raised(r, false); }
  // A sunken line across a menu between groups of items.
  void Separator(int32_t left, int32_t right, int32_t y);
  // A horizontal slider over `r`: the sunken channel, a tick below it at each of the `count`
  // positions, and the thumb at `index` (0-based).
  void TrackBar(const TRect& r, int32_t count, int32_t index, bool enabled);
  // The x of the thumb's centre at `index` for a slider over `r`.
  static int32_t TrackX(const TRect& r, int32_t count, int32_t index);
  // A push button with its caption centred; the default button has a black frame.
  void Button(const TRect& r, const std::string& caption, bool is_default, bool pressed, bool focused);
  // The dotted frame around the control that has the keyboard.
  void FocusFrame(const TRect& r);

 private:
  // Draws (or, without `draw`, only measures) `text`; returns its width.
  int32_t Run(int32_t x, int32_t y, const std::string& text, uint32_t colour, bool draw);
  void Raised(const TRect& r, bool is_default);
  void Sunken(const TRect& r);

  TDIBX surface_;
  TDIBX coverage_;  // one glyph at a time
  std::unique_ptr<platform::FontFace> font_;
};

}  // namespace mira
