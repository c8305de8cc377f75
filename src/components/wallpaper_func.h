// SetWallPaper(image, style): a picture of the game as the desktop's wallpaper. The image's
// first frame (or, for an empty name, the active screen's picture) is written as "mirawall.bmp"
// in the player's data folder, and the desktop is asked to show it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace mira {

class TMiraBaseList;
class TSysFuncMan;

struct TWallpaperSetup {
  // Host folder (with a trailing '/') that receives "mirawall.bmp"; empty: nowhere to write it.
  std::string folder;
  // Shows the written file on the desktop in a style (0 centred, 1 tiled, else stretched); true
  // when the desktop took it. Empty for a run without a desktop (headless).
  std::function<bool(const std::string& host_path, int32_t style)> show;
};

// Function 125 now works on `scene` (for an empty image name) and the process's frame cache.
// Unregister before `man` or the scene goes.
void RegisterWallpaperFunc(TSysFuncMan& man, TMiraBaseList& scene, TWallpaperSetup setup);
void UnregisterWallpaperFunc(TSysFuncMan& man);

}  // namespace mira
