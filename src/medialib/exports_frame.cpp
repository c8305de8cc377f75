// The library frame: version, initialisation and shutdown, and the display-mode exports (no
// display modes are switched on this platform).
#include "medialib/caller_window.h"
#include "medialib/library_state.h"
#include "medialib/mira_exports.h"

namespace mira::medialib {

namespace {
// The single library state: null before miraInit and after miraFinal.
std::unique_ptr<LibraryState> g_state;
}

LibraryState* State() { return g_state.get(); }

// Does nothing before initialisation; the window is read through the stored variable on every
// post.
void PostCallerMessage(uint32_t message, uint32_t wparam, uint32_t lparam) {
  if (LibraryState* s = State()) CallerWindow(s->main_window).Post(message, wparam, lparam);
}

}  // namespace mira::medialib

using mira::medialib::LibraryState;

extern "C" {

int32_t miraVersion(void) { return MIRA_LIBRARY_VERSION; }

// The old state is torn down first, so State() is null while the new state is built. g_state is
// set only once the new state is complete, and the call always answers 1.
int32_t miraInit(void* main_window, void* panel_window, void* instance, void** sound_device, MiraStreamSize size,
                 MiraStreamRead read, MiraStreamPosition position, MiraStreamSeek seek, MiraFpCallback fp_save,
                 MiraFpCallback fp_restore, int32_t flag) {
  using namespace mira::medialib;
  miraFinal();  // a second initialisation starts afresh
  auto s = std::make_unique<LibraryState>();
  s->main_window = main_window;
  s->panel_window = panel_window;
  s->instance = instance;
  s->sound_variable = sound_device;
  s->callbacks = {size, read, position, seek};
  s->fp_save = fp_save;
  s->fp_restore = fp_restore;
  s->flag = flag;
  s->device = std::make_unique<SoundDevice>(sound_device);
  CallerWindow window(main_window);
  // The managers get a raw pointer or a reference to the device, which is why miraFinal frees the
  // device after them.
  s->video = std::make_unique<CVideoManager>(s->callbacks, s->device.get(), window);
  s->wmp = std::make_unique<CWmpManager>(s->device.get(), window);
  s->ogg = std::make_unique<COggManager>(s->callbacks, *s->device);
  s->ogg_str = std::make_unique<COggStrManager>(s->callbacks);
  mira::medialib::g_state = std::move(s);
  return 1;
}

// Frees the managers in order and then the device; calling it without a state does nothing.
void miraFinal(void) {
  auto& s = mira::medialib::g_state;
  if (!s) return;
  s->video.reset();
  s->wmp.reset();
  s->ogg.reset();  // joins the refill thread before any player goes
  s->ogg_str.reset();
  s->device.reset();
  s.reset();
}

// There are no display modes: the count is 0, and getting or setting a mode answers 0.
int32_t miraScreenGetVideoModeCount(void) { return 0; }
int32_t miraScreenGetVideoMode(int32_t, void*) { return 0; }
int32_t miraScreenSetVideoMode(int32_t) { return 0; }

}  // extern "C"
