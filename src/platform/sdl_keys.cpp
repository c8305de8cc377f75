// One table from SDL's physical keys to the Windows virtual-key codes that scripts test.
#ifdef MIRA_HAVE_SDL
#include <SDL2/SDL_scancode.h>

#include "platform/sdl_display.h"

namespace mira::platform {

// Maps an SDL scancode to the code scripts test, or 0 when the key has none; letters, digits,
// function keys and keypad digits come from arithmetic on contiguous SDL ranges, the rest from the
// table.
int32_t VirtualKeyOfScancode(int32_t scancode) {
  const int32_t s = scancode;
  // A letter keeps its offset from A: SDL_SCANCODE_C is two past SDL_SCANCODE_A, so it gives 'C'.
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return 'A' + (s - SDL_SCANCODE_A);
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return '1' + (s - SDL_SCANCODE_1);
  // SDL numbers 0 after 9, so it falls outside the 1..9 range and is handled alone;
  // SDL_SCANCODE_KP_0 likewise sits after KP_9 and is found in the table instead.
  if (s == SDL_SCANCODE_0) return '0';
  // F5 is four past F1, so it gives 0x70 + 4 = 0x74.
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return 0x70 + (s - SDL_SCANCODE_F1);
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return 0x61 + (s - SDL_SCANCODE_KP_1);
  // Left and right Shift, Ctrl and Alt, and both Enter keys, share one code each, so scripts
  // cannot tell them apart.
  static const struct {
    SDL_Scancode scancode;
    int32_t vk;
  } kTable[] = {
      {SDL_SCANCODE_BACKSPACE, 0x08}, {SDL_SCANCODE_TAB, 0x09},       {SDL_SCANCODE_RETURN, 0x0D},
      {SDL_SCANCODE_KP_ENTER, 0x0D},  {SDL_SCANCODE_LSHIFT, 0x10},    {SDL_SCANCODE_RSHIFT, 0x10},
      {SDL_SCANCODE_LCTRL, 0x11},     {SDL_SCANCODE_RCTRL, 0x11},     {SDL_SCANCODE_LALT, 0x12},
      {SDL_SCANCODE_RALT, 0x12},      {SDL_SCANCODE_PAUSE, 0x13},     {SDL_SCANCODE_CAPSLOCK, 0x14},
      {SDL_SCANCODE_ESCAPE, 0x1B},    {SDL_SCANCODE_SPACE, 0x20},     {SDL_SCANCODE_PAGEUP, 0x21},
      {SDL_SCANCODE_PAGEDOWN, 0x22},  {SDL_SCANCODE_END, 0x23},       {SDL_SCANCODE_HOME, 0x24},
      {SDL_SCANCODE_LEFT, 0x25},      {SDL_SCANCODE_UP, 0x26},        {SDL_SCANCODE_RIGHT, 0x27},
      {SDL_SCANCODE_DOWN, 0x28},      {SDL_SCANCODE_INSERT, 0x2D},    {SDL_SCANCODE_DELETE, 0x2E},
      {SDL_SCANCODE_KP_0, 0x60},      {SDL_SCANCODE_KP_MULTIPLY, 0x6A}, {SDL_SCANCODE_KP_PLUS, 0x6B},
      {SDL_SCANCODE_KP_MINUS, 0x6D},  {SDL_SCANCODE_KP_PERIOD, 0x6E}, {SDL_SCANCODE_KP_DIVIDE, 0x6F},
      {SDL_SCANCODE_SEMICOLON, 0xBA}, {SDL_SCANCODE_EQUALS, 0xBB},    {SDL_SCANCODE_COMMA, 0xBC},
      {SDL_SCANCODE_MINUS, 0xBD},     {SDL_SCANCODE_PERIOD, 0xBE},    {SDL_SCANCODE_SLASH, 0xBF},
      {SDL_SCANCODE_GRAVE, 0xC0},     {SDL_SCANCODE_LEFTBRACKET, 0xDB}, {SDL_SCANCODE_BACKSLASH, 0xDC},
      {SDL_SCANCODE_RIGHTBRACKET, 0xDD}, {SDL_SCANCODE_APOSTROPHE, 0xDE},
  };
  for (const auto& k : kTable)
    if (k.scancode == s) return k.vk;
  return 0;
}

}  // namespace mira::platform
#endif
