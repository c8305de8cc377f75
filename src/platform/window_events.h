// What a window reports to the frame loop: pointer, buttons, wheel, keys (as Windows virtual-key
// codes, without the platform's own key repeats) and the application going to or coming back
// from the background.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace mira::platform {

struct WindowEvents {
  std::function<void(int32_t x, int32_t y)> mouse_move;  // game-screen coordinates
  std::function<void(bool left)> mouse_down;              // left or right button
  std::function<void(bool left)> mouse_up;
  std::function<void(bool down)> wheel;
  std::function<void(int32_t vk)> key_down;
  std::function<void(int32_t vk)> key_up;
  std::function<void(bool active)> activate;
  // A key pressed with Alt held: true when it was one of the player's own shortcuts, which the
  // game then does not see.
  std::function<bool(int32_t vk)> shortcut;
  // A right click with Ctrl held asks for the player's popup menu; the game does not see it.
  std::function<void()> menu;
  // A replayed session: the popup menu was open and the item of this Alt key (-1: none) was
  // chosen.
  std::function<void(int32_t vk)> menu_chosen;
  // Text typed or committed by the input method, UTF-8; and the text the input method is
  // composing (empty when it stops), shown at the caret until it is committed.
  std::function<void(const std::string& utf8)> text;
  std::function<void(const std::string& utf8)> composition;
};

}  // namespace mira::platform
