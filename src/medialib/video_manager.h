// The video table (50 slots) and the bitmap videos made outside it. No video decoder is bound on
// this platform yet, so every video is one whose media could not be opened: it has a handle and
// its settings, reports that it is at its end, and shows nothing.
#pragma once
#include <array>
#include <cstdint>

#include "medialib/handle_table.h"

namespace mira::medialib {

struct CVideo {
  explicit CVideo(bool grab) : grab(grab), paused(grab) {}
  bool grab;  // bitmap mode (frames for the scene) rather than a window of its own
  bool paused;
  bool auto_repeat = false;
  bool visible = true;
  int32_t volume = 0;
  int32_t pan = 0;
};

class CVideoManager {
 public:
  // A handle even for media that cannot be opened; 0 when all 50 slots are used.
  uint32_t Add(char* name, bool grab);
  void Del(uint32_t handle);
  uint32_t AddDib();
  void FreeDib(uint32_t handle);
  // The video of a live handle of either table, else nullptr.
  CVideo* Find(uint32_t handle) const;

 private:
  HandleTable<CVideo, 50> table_{TableTag::kVideo};
  HandleTable<CVideo, 256> dibs_{TableTag::kVideoDib};
};

}  // namespace mira::medialib
