// The window display on SDL2: a window of the game's size with a streaming texture that takes the
// changed rectangles of each frame, full screen at the desktop's own mode, the display's mode
// list, input events mapped to Windows virtual-key codes, and SDL message boxes while the window
// exists. Only built when SDL2 is installed (MIRA_HAVE_SDL).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/window_events.h"

struct SDL_Window;
struct SDL_Cursor;
struct SDL_Renderer;
struct SDL_Texture;

namespace mira::platform {

class SdlDisplay final : public Display {
 public:
  SdlDisplay() = default;
  ~SdlDisplay() override;
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  // Starts SDL's video; false with SDL's reason when there is no display to open a window on.
  bool Init(std::string& why);
  // How Open sizes the window: `scale` times the game screen, or (fit) the largest window the
  // desktop holds. The picture keeps its aspect and pointer positions arrive in game-screen
  // coordinates, windowed or full screen.
  void SetPresentation(int32_t scale, bool fit);
  bool Open(int32_t width, int32_t height) override;
  void SetTitle(const std::string& title) override;
  void Present(const PictureView& picture, const std::vector<PixelRect>& rects) override;
  std::vector<DisplayMode> Modes() override;
  int32_t DesktopBitCount() override;
  bool SetFullScreen(bool on) override;
  void SetCursor(const CursorImage* cursor) override;
  // Only while the window has the input focus: a player in the background leaves the pointer
  // where the user put it.
  void WarpPointer(int32_t x, int32_t y) override;
  void SetIcon(const CursorImage& icon) override;
  void SetTextInput(bool on, const PixelRect& caret) override;

  // Makes PumpEvents report the window closed, for a loop of the player's own (its popup menu)
  // that saw the user close the window.
  void PostQuit();

  // Hands every waiting event to `events`; false once the user closed the window.
  bool PumpEvents(const WindowEvents& events);
  // Sleeps until an event comes or ms pass (while the player is in the background).
  void WaitForEvent(int32_t ms);

  // With capture on, every present also reads back what the window shows, for screenshots.
  void SetCapture(bool on) { capture_ = on; }
  // The last picture read back at the window's size; width 0 when nothing was presented.
  PictureView Captured() const;

 private:
  void Show();
  void ApplyIcon();

  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Cursor* cursor_ = nullptr;
  int32_t width_ = 0, height_ = 0;
  std::string title_ = "MiraPlayer";
  bool capture_ = false;
  int32_t scale_ = 1;
  bool fit_ = false, full_screen_ = false;
  bool ctrl_held_ = false;  // by the key events handed on so far
  bool text_input_ = false;
  PixelRect text_caret_{};
  CursorImage icon_;
  std::vector<uint32_t> captured_;
  int32_t captured_width_ = 0, captured_height_ = 0;
};

// The Windows virtual-key code of an SDL scancode, 0 for keys the player does not know.
int32_t VirtualKeyOfScancode(int32_t scancode);

}  // namespace mira::platform
