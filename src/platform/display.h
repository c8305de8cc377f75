// Where the player's picture goes. The frame loop composes the scene into a 32-bit picture of
// 0x00RRGGBB pixels and hands the changed rectangles to the display; a display copies them to
// its own picture (a window's texture, or memory in a headless run).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cursor_file.h"

namespace mira::platform {

struct PixelRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

// A full-screen mode the display offers.
struct DisplayMode {
  int32_t width = 0, height = 0;
  int32_t bit_count = 0;     // bits per pixel
  int32_t refresh_rate = 0;  // Hz, 0 when unknown
};

// A view of a picture owned by someone else: rows `pitch` bytes apart, top row first.
struct PictureView {
  const uint8_t* pixels = nullptr;
  ptrdiff_t pitch = 0;
  int32_t width = 0, height = 0;
};

class Display {
 public:
  virtual ~Display() = default;
  // Makes the picture area width x height (a window's client area); false when it cannot.
  virtual bool Open(int32_t width, int32_t height) = 0;
  // The caption, UTF-8.
  virtual void SetTitle(const std::string& title) = 0;
  // Copies the rectangles of the picture (clipped to both pictures) and shows the result.
  virtual void Present(const PictureView& picture, const std::vector<PixelRect>& rects) = 0;
  // The modes of the display the picture is shown on, in the display's own order.
  virtual std::vector<DisplayMode> Modes() = 0;
  // Bits per pixel of the desktop's current mode.
  virtual int32_t DesktopBitCount() = 0;
  // Full screen takes the desktop's own mode and scales the picture to fit, keeping its aspect;
  // false when the display refused (it is then windowed).
  virtual bool SetFullScreen(bool on) = 0;
  // The mouse cursor over the picture: a picture with its hot spot, or (nullptr) the arrow. A
  // display without a mouse (headless) has nothing to show.
  virtual void SetCursor(const CursorImage* /*cursor*/) {}
  // Moves the mouse pointer to (x, y) of the picture, when the display has a pointer that the
  // player may move (the pointer is then over the picture, and its moves arrive as usual).
  virtual void WarpPointer(int32_t /*x*/, int32_t /*y*/) {}
  // The window's icon (the game's own, when it has one); kept for a window opened later.
  virtual void SetIcon(const CursorImage& /*icon*/) {}
  // Text input through the desktop's input method: on only while a text entry of the game takes
  // text, with its candidate window placed at `caret` (picture pixels).
  virtual void SetTextInput(bool /*on*/, const PixelRect& /*caret*/) {}
};

// The headless display: a picture in memory that keeps what was last presented, black until
// then.
class HeadlessDisplay final : public Display {
 public:
  bool Open(int32_t width, int32_t height) override;
  void SetTitle(const std::string& title) override { title_ = title; }
  void Present(const PictureView& picture, const std::vector<PixelRect>& rects) override;
  // A fixed list, the same on every machine, so that runs compare exactly.
  std::vector<DisplayMode> Modes() override;
  int32_t DesktopBitCount() override { return 32; }
  // The picture stays at the game's size; only the state is kept.
  bool SetFullScreen(bool on) override {
    full_screen_ = on;
    return true;
  }
  bool FullScreen() const { return full_screen_; }
  void SetIcon(const CursorImage& icon) override { icon_ = icon; }
  const CursorImage& Icon() const { return icon_; }

  PictureView Picture() const;
  const std::string& Title() const { return title_; }
  int32_t PresentCount() const { return presents_; }

 private:
  std::vector<uint32_t> pixels_;
  int32_t width_ = 0, height_ = 0;
  std::string title_;
  int32_t presents_ = 0;
  bool full_screen_ = false;
  CursorImage icon_;
};

}  // namespace mira::platform
