#include "medialib/wmp_manager.h"

#include <memory>

namespace mira::medialib {

uint32_t CWmpManager::Add() {
  int slot = table_.Reserve();
  return slot < 0 ? 0 : table_.Install(slot, std::make_shared<CWmpPlayer>());
}

}  // namespace mira::medialib
