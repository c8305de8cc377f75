// The Windows Media audio table (256 slots).
#pragma once
#include <cstdint>

#include "medialib/caller_window.h"
#include "medialib/handle_table.h"
#include "medialib/sound_device.h"
#include "medialib/wmp_player.h"

namespace mira::medialib {

class CWmpManager {
 public:
  CWmpManager(SoundDevice* device, CallerWindow window) : device_(device), window_(window) {}

  // A handle even for a file that cannot be opened (it never plays); 0 when all slots are used.
  uint32_t Add(const void* memory, int32_t size);
  void Del(uint32_t handle) { table_.Remove(handle); }
  CWmpPlayer* Find(uint32_t handle) const { return table_.Find(handle); }
  // The player named by the message's wParam handles it; other handles are ignored.
  void ProcessEvent(const MiraMessage& message);

 private:
  SoundDevice* device_;
  CallerWindow window_;
  HandleTable<CWmpPlayer, 256> table_{TableTag::kWmp};
};

}  // namespace mira::medialib
