// The Windows Media audio table (256 slots). No decoder for these files is bound on this platform
// yet, so every player is one whose file could not be opened: it keeps its settings, never plays
// and reports that it is at its end.
#pragma once
#include <cstdint>

#include "medialib/handle_table.h"

namespace mira::medialib {

struct CWmpPlayer {
  bool auto_repeat = false;
  int32_t volume = 0;
  int32_t pan = 0;
};

class CWmpManager {
 public:
  // A handle even for a file that cannot be opened; 0 when all slots are used.
  uint32_t Add();
  void Del(uint32_t handle) { table_.Remove(handle); }
  CWmpPlayer* Find(uint32_t handle) const { return table_.Find(handle); }

 private:
  HandleTable<CWmpPlayer, 256> table_{TableTag::kWmp};
};

}  // namespace mira::medialib
