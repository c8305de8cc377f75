// What miraInit sets up and miraFinal clears: the caller's values and the engines. The exports
// run on the caller's main thread only, so the state itself needs no lock.
#pragma once
#include <memory>

#include "medialib/ogg_manager.h"
#include "medialib/ogg_stream.h"
#include "medialib/sound_device.h"
#include "medialib/video_manager.h"
#include "medialib/wmp_manager.h"

namespace mira::medialib {

struct LibraryState {
  void* main_window = nullptr;   // address of the caller's main window handle
  void* panel_window = nullptr;  // address of the caller's scene panel handle
  void* instance = nullptr;
  void** sound_variable = nullptr;
  StreamCallbacks callbacks;
  MiraFpCallback fp_save = nullptr;  // kept, never called
  MiraFpCallback fp_restore = nullptr;
  int32_t flag = 0;
  // Engines, freed in the reverse of this order's dependence: the device outlives the players.
  std::unique_ptr<SoundDevice> device;
  std::unique_ptr<CVideoManager> video;
  std::unique_ptr<CWmpManager> wmp;
  std::unique_ptr<COggManager> ogg;
  std::unique_ptr<COggStrManager> ogg_str;
};

// nullptr while the library is not initialised.
LibraryState* State();

// Posts a window message to the caller's main window (its message sink), from any of the
// library's threads; nothing when the caller gave no sink. Engines' threads run only between
// miraInit and miraFinal, so the state they read here is stable while they run.
void PostCallerMessage(uint32_t message, uint32_t wparam, uint32_t lparam);

// The rule every export on a handle follows: `f` on what `find` gives for a live handle, `none`
// for a dead one (0, deleted, or another table's), and 0 before initialisation.
template <typename Find, typename F>
int32_t WithItem(Find&& find, int32_t none, F&& f) {
  LibraryState* s = State();
  if (!s) return 0;
  auto item = find(*s);
  return item ? f(*item) : none;
}

}  // namespace mira::medialib
