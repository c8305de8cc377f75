#include "medialib/video_manager.h"

#include <cstring>
#include <memory>
#include <string>

#include "common/cp932.h"

namespace mira::medialib {

namespace {

bool Contains(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

}  // namespace

uint32_t CVideoManager::Add(char* name, bool grab) {
  int slot = table_.Reserve();
  if (slot < 0) return 0;
  if (name) {
    // The caller's name is lower-cased in place; Windows Media names always go to a bitmap.
    std::string lower = LowerCase(name);  // ASCII letters only, never a double-byte character's trail
    std::memcpy(name, lower.data(), lower.size());
    grab = grab || Contains(name, ".asf") || Contains(name, ".wma") || Contains(name, ".wmv");
  }
  return table_.Install(slot, std::make_shared<CVideo>(grab));
}

void CVideoManager::Del(uint32_t handle) { table_.Remove(handle); }

uint32_t CVideoManager::AddDib() {
  int slot = dibs_.Reserve();
  if (slot < 0) return 0;
  auto video = std::make_shared<CVideo>(true);
  video->volume = -10000;
  return dibs_.Install(slot, std::move(video));
}

void CVideoManager::FreeDib(uint32_t handle) { dibs_.Remove(handle); }

CVideo* CVideoManager::Find(uint32_t handle) const {
  if (CVideo* v = table_.Find(handle)) return v;
  return dibs_.Find(handle);
}

}  // namespace mira::medialib
