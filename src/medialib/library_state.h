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

}  // namespace mira::medialib
