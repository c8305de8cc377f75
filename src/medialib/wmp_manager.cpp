/*
 * Keeps up to 256 Windows Media players in a handle table and passes each window message to the
 * player named in its wParam.
 */
#include "medialib/wmp_manager.h"

#include <memory>

namespace mira::medialib {

uint32_t CWmpManager::Add(const void* memory, int32_t size) {
  int slot = table_.Reserve();
  if (slot < 0) return 0;
  // The slot is reserved before the player is built. A player that fails to open still gets
  // installed and a handle.
  auto player = std::make_shared<CWmpPlayer>(device_ ? device_->Get() : nullptr, window_);
  player->Open(memory, size);
  uint32_t handle = table_.Install(slot, player);
  player->SetHandle(handle);
  return handle;
}

void CWmpManager::ProcessEvent(const MiraMessage& message) {
  if (CWmpPlayer* p = Find(message.wparam)) p->ProcessEvent(message);
}

}  // namespace mira::medialib
