#ifdef MIRA_HAVE_SDL
#include "platform/sdl_display.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/cp932.h"
#include "platform/image_codecs.h"
#include "platform/message_box.h"

namespace mira::platform {

namespace {

// nullopt when SDL cannot show a box here (saying why on stderr).
std::optional<MbResult> SdlMessageBox(SDL_Window* owner, const MessageBoxRequest& r) {
  struct Button {
    MbResult result;
    const char* text;
  };
  std::vector<Button> buttons;
  switch (r.buttons) {
    case MbButtons::Ok: buttons = {{MbResult::Ok, "OK"}}; break;
    case MbButtons::OkCancel: buttons = {{MbResult::Ok, "OK"}, {MbResult::Cancel, "Cancel"}}; break;
    case MbButtons::YesNo: buttons = {{MbResult::Yes, "Yes"}, {MbResult::No, "No"}}; break;
    case MbButtons::YesNoCancel:
      buttons = {{MbResult::Yes, "Yes"}, {MbResult::No, "No"}, {MbResult::Cancel, "Cancel"}};
      break;
  }
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < buttons.size(); ++i) {
    Uint32 flags = i == 0 ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
    // Escape gives the last button, as closing a Windows box gives Cancel (or No).
    if (i + 1 == buttons.size() && buttons.size() > 1) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back({flags, int(i), buttons[i].text});
  }
  Uint32 kind = r.icon == MbIcon::Error     ? SDL_MESSAGEBOX_ERROR
                : r.icon == MbIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                            : SDL_MESSAGEBOX_INFORMATION;
  std::string caption = Cp932ToUtf8(r.caption), text = Cp932ToUtf8(r.text);
  SDL_MessageBoxData box{kind, owner, caption.c_str(), text.c_str(), int(data.size()), data.data(), nullptr};
  int chosen = -1;
  if (SDL_ShowMessageBox(&box, &chosen) != 0) {
    std::fprintf(stderr, "miraplayer: cannot show a message box (%s)\n", SDL_GetError());
    return std::nullopt;
  }
  if (chosen < 0 || size_t(chosen) >= buttons.size()) return buttons.back().result;  // closed
  return buttons[size_t(chosen)].result;
}

}  // namespace

SdlDisplay::~SdlDisplay() {
  SetMessageBoxHandler(nullptr);
  if (cursor_) SDL_FreeCursor(cursor_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (video_) SDL_Quit();  // all of SDL: its D-Bus connection goes too
}

bool SdlDisplay::Init(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return false;
  }
  video_ = true;
  // Without a display SDL falls back to drivers that show nothing; a window nobody can see
  // would run forever, so those count as no display unless asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((!asked || !*asked) && driver &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    why = "no display found";
    return false;
  }
  // The screen saver stays away while the player runs.
  SDL_DisableScreenSaver();
  // SDL starts with text input on; the input method is wanted only while an entry takes text.
  SDL_StopTextInput();
  SetMessageBoxHandler([this](const MessageBoxRequest& r) { return SdlMessageBox(window_, r); });
  return true;
}

void SdlDisplay::SetPresentation(int32_t scale, bool fit) {
  scale_ = std::clamp(scale, 1, 8);
  fit_ = fit;
}

bool SdlDisplay::Open(int32_t width, int32_t height) {
  if (!video_ || width <= 0 || height <= 0 || int64_t(width) * height > kMaxDecodedPixels) return false;
  int32_t window_w = width * scale_, window_h = height * scale_;
  SDL_Rect usable;
  if (fit_ && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    double f = std::min(double(usable.w) / width, double(usable.h) / height);
    window_w = std::max(1, int32_t(width * f));
    window_h = std::max(1, int32_t(height * f));
  }
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, window_w, window_h, 0);
  if (!window_) return false;
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) return false;
  // The renderer scales the game screen into the window, bars where the aspects differ.
  SDL_RenderSetLogicalSize(renderer_, width, height);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture_) return false;
  width_ = width;
  height_ = height;
  ApplyIcon();
  return true;
}

void SdlDisplay::SetTitle(const std::string& title) {
  title_ = title;
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void SdlDisplay::Present(const PictureView& picture, const std::vector<PixelRect>& rects) {
  if (!texture_ || !picture.pixels) return;
  int32_t w = std::min(width_, picture.width), h = std::min(height_, picture.height);
  for (const PixelRect& r : rects) {
    int32_t left = std::max(r.left, 0), top = std::max(r.top, 0);
    int32_t right = std::min(r.right, w), bottom = std::min(r.bottom, h);
    if (left >= right || top >= bottom) continue;
    SDL_Rect area{left, top, right - left, bottom - top};
    SDL_UpdateTexture(texture_, &area, picture.pixels + top * picture.pitch + left * 4, int(picture.pitch));
  }
  Show();
}

// The texture into the window, scaled with bars; read back first when capturing.
void SdlDisplay::Show() {
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  if (capture_) {
    // The whole window, bars included, read 1:1: without the logical size the read covers the
    // output exactly, so the buffer always has the size SDL writes.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) == 0 && out_w > 0 && out_h > 0) {
      captured_.assign(size_t(out_w) * size_t(out_h), 0);
      if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, captured_.data(), out_w * 4) == 0) {
        captured_width_ = out_w;
        captured_height_ = out_h;
      }
    }
    SDL_RenderSetLogicalSize(renderer_, width_, height_);
  }
  SDL_RenderPresent(renderer_);
}

std::vector<DisplayMode> SdlDisplay::Modes() {
  std::vector<DisplayMode> modes;
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) == 0)
      modes.push_back({m.w, m.h, int32_t(SDL_BITSPERPIXEL(m.format)), m.refresh_rate});
  }
  return modes;
}

int32_t SdlDisplay::DesktopBitCount() {
  SDL_DisplayMode m;
  return SDL_GetDesktopDisplayMode(0, &m) == 0 ? int32_t(SDL_BITSPERPIXEL(m.format)) : 24;
}

bool SdlDisplay::SetFullScreen(bool on) {
  if (!window_) return false;
  if (on == full_screen_) return true;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    SDL_SetWindowFullscreen(window_, 0);
    full_screen_ = false;
    return !on;
  }
  full_screen_ = on;
  // The whole picture again, at the new size: the texture still holds all of it. The window
  // may take its new size only later; its size event shows it once more.
  SDL_RenderSetLogicalSize(renderer_, width_, height_);
  Show();
  return true;
}

void SdlDisplay::PostQuit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

PictureView SdlDisplay::Captured() const {
  return {reinterpret_cast<const uint8_t*>(captured_.data()), ptrdiff_t(captured_width_) * 4, captured_width_,
          captured_height_};
}

bool SdlDisplay::PumpEvents(const WindowEvents& events) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: return false;
      case SDL_MOUSEMOTION:
        if (events.mouse_move) events.mouse_move(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) break;
        bool left = e.button.button == SDL_BUTTON_LEFT;
        if (events.mouse_move) events.mouse_move(e.button.x, e.button.y);
        if (!left && e.type == SDL_MOUSEBUTTONDOWN && ctrl_held_ && events.menu) {
          events.menu();  // the popup menu, not a click for the game
          break;
        }
        auto& handler = e.type == SDL_MOUSEBUTTONDOWN ? events.mouse_down : events.mouse_up;
        if (handler) handler(left);
        break;
      }
      case SDL_MOUSEWHEEL:
        if (events.wheel && e.wheel.y != 0) events.wheel(e.wheel.y < 0);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Ctrl as it was at this event: SDL's own modifier state is already that of the last
        // event queued, so a quick Ctrl+click read it as released.
        ctrl_held_ = (e.key.keysym.mod & KMOD_CTRL) != 0;
        if (e.key.repeat) break;  // the scene makes its own repeats
        int32_t vk = VirtualKeyOfScancode(e.key.keysym.scancode);
        if (vk == 0) break;
        if (e.type == SDL_KEYDOWN && (e.key.keysym.mod & KMOD_ALT) && events.shortcut && events.shortcut(vk)) break;
        auto& handler = e.type == SDL_KEYDOWN ? events.key_down : events.key_up;
        if (handler) handler(vk);
        break;
      }
      case SDL_TEXTINPUT:
        if (events.text) events.text(e.text.text);
        break;
      case SDL_TEXTEDITING:
        if (events.composition) events.composition(e.edit.text);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && events.activate) events.activate(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ctrl_held_ = false;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && events.activate) events.activate(false);
        if ((e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) &&
            renderer_ && texture_) {
          SDL_RenderSetLogicalSize(renderer_, width_, height_);
          Show();
        }
        break;
    }
  }
  return true;
}

void SdlDisplay::SetTextInput(bool on, const PixelRect& caret) {
  if (on != text_input_) {
    if (on) SDL_StartTextInput();
    else SDL_StopTextInput();
    text_input_ = on;
    text_caret_ = {};
  }
  if (!on || !renderer_ || (caret.left == text_caret_.left && caret.top == text_caret_.top &&
                            caret.right == text_caret_.right && caret.bottom == text_caret_.bottom))
    return;
  text_caret_ = caret;
  // Picture pixels through the scaling of the picture into the window.
  int left = 0, top = 0, right = 0, bottom = 0;
  SDL_RenderLogicalToWindow(renderer_, float(caret.left), float(caret.top), &left, &top);
  SDL_RenderLogicalToWindow(renderer_, float(caret.right), float(caret.bottom), &right, &bottom);
  SDL_Rect r{left, top, std::max(1, right - left), std::max(1, bottom - top)};
  SDL_SetTextInputRect(&r);
}

void SdlDisplay::WaitForEvent(int32_t ms) { SDL_WaitEventTimeout(nullptr, ms); }

void SdlDisplay::SetIcon(const CursorImage& icon) {
  icon_ = icon;
  ApplyIcon();
}

void SdlDisplay::ApplyIcon() {
  if (!window_ || icon_.width <= 0 || icon_.height <= 0) return;
  if (SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(icon_.bgra.data(), icon_.width, icon_.height, 32,
                                                                icon_.width * 4, SDL_PIXELFORMAT_BGRA32)) {
    SDL_SetWindowIcon(window_, picture);
    SDL_FreeSurface(picture);
  }
}

void SdlDisplay::WarpPointer(int32_t x, int32_t y) {
  if (!window_ || !renderer_ || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS)) return;
  // Game-screen coordinates through the scaling of the picture into the window.
  int window_x = 0, window_y = 0;
  SDL_RenderLogicalToWindow(renderer_, float(x) + 0.5f, float(y) + 0.5f, &window_x, &window_y);
  SDL_WarpMouseInWindow(window_, window_x, window_y);
}

void SdlDisplay::SetCursor(const CursorImage* cursor) {
  SDL_Cursor* made = nullptr;
  if (cursor && cursor->width > 0 && cursor->height > 0) {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(cursor->bgra.data()), cursor->width, cursor->height, 32, cursor->width * 4,
        SDL_PIXELFORMAT_BGRA32);
    if (picture) {
      made = SDL_CreateColorCursor(picture, cursor->hot_x, cursor->hot_y);
      SDL_FreeSurface(picture);
    }
  }
  // A picture SDL cannot make into a cursor leaves the arrow.
  SDL_SetCursor(made ? made : SDL_GetDefaultCursor());
  if (cursor_) SDL_FreeCursor(cursor_);
  cursor_ = made;
}

}  // namespace mira::platform
#endif
