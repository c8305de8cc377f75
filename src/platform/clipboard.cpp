/*
 * Keeps UTF-8 clipboard text in SDL's desktop clipboard while SDL's video subsystem is running,
 * and otherwise in a static string owned by the process. A set that SDL rejects lands in that
 * string, but while video is up, a get reads only SDL.
 */
#include "platform/clipboard.h"

#ifdef MIRA_HAVE_SDL
#include <SDL2/SDL.h>
#endif

namespace mira::platform {

namespace {

std::string& ProcessClipboard() {
  static std::string text;
  return text;
}

#ifdef MIRA_HAVE_SDL
bool DesktopClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
#else
bool DesktopClipboard() { return false; }
#endif

}  // namespace

void SetClipboardText(const std::string& utf8) {
#ifdef MIRA_HAVE_SDL
  if (DesktopClipboard() && SDL_SetClipboardText(utf8.c_str()) == 0) return;
#endif
  ProcessClipboard() = utf8;
}

bool GetClipboardText(std::string& utf8) {
#ifdef MIRA_HAVE_SDL
  if (DesktopClipboard()) {
    if (!SDL_HasClipboardText()) return false;
    char* text = SDL_GetClipboardText();
    if (!text) return false;
    utf8 = text;
    // SDL hands back its own allocated copy, which is freed only after it has been copied into
    // utf8.
    SDL_free(text);
    return true;
  }
#endif
  utf8 = ProcessClipboard();
  return !utf8.empty();
}

}  // namespace mira::platform
