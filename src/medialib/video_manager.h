// The video table (50 slots) and the bitmap videos made outside it (miraVidmanGetDIB), with the
// operations that act on every video at once.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "medialib/caller_window.h"
#include "medialib/handle_table.h"
#include "medialib/sound_device.h"
#include "medialib/video_player.h"

namespace mira::medialib {

class CVideoManager {
 public:
  CVideoManager(const StreamCallbacks& callbacks, SoundDevice* device, CallerWindow window)
      : callbacks_(callbacks), device_(device), window_(window) {}

  // Windows Media names (any case) always go to a bitmap; the caller's name is not changed.
  // A handle even for media that cannot be opened; 0 when all 50 slots are used.
  uint32_t Add(char* name, void* stream, bool grab);
  void Del(uint32_t handle);
  // A bitmap video outside the table, read with the given callbacks, silenced.
  uint32_t AddDib(const char* name, void* stream, const StreamCallbacks& callbacks);
  void FreeDib(uint32_t handle);
  // The video of a live handle of either table, else nullptr.
  CVideo* Find(uint32_t handle) const;

  void ProcessEvent(const MiraMessage& message);
  void PauseAll();
  void RestartAll();
  void SuspendAll();
  void ResumeAll();

 private:
  std::shared_ptr<CVideo> Make(const char* name, void* stream, const StreamCallbacks& callbacks, bool grab);
  template <typename F>
  void ForEach(F&& f) {
    table_.ForEach([&](const std::shared_ptr<CVideo>& v) { f(*v); });
    dibs_.ForEach([&](const std::shared_ptr<CVideo>& v) { f(*v); });
  }

  StreamCallbacks callbacks_;
  SoundDevice* device_;
  CallerWindow window_;
  HandleTable<CVideo, 50> table_{TableTag::kVideo};
  HandleTable<CVideo, 256> dibs_{TableTag::kVideoDib};
  std::array<bool, 50> marks_{};
  bool paused_all_ = false;
};

}  // namespace mira::medialib
