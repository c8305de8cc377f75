/*
 * Wraps media-library Windows Media handles in items that pass every call to an optional library
 * entry, returning a fixed value when the handle or entry is missing. The manager reads a game
 * file whole into memory, makes an item from its bytes, and hands the result with a reason text to
 * Keep. Play waits while the manager is disabled, and IsEnd reports each end once.
 */
#include "media/wmp_manager.h"

#include <algorithm>
#include <exception>

#include "common/cp932.h"
#include "data/file_manager.h"
#include "data/stream.h"
#include "media/media_library.h"

namespace mira {

namespace {

const TMediaEntries& E() { return MediaLibrary().Entries(); }

}  // namespace

// The size must fit the library's 32-bit count; a null, empty or larger buffer leaves the handle
// 0, so every call returns its fallback.
TWmpItem::TWmpItem(TWmpManager& manager, const void* bytes, int64_t size) : manager_(manager) {
  // The library keeps a copy of its own.
  if (E().miraWmpmanAdd && bytes && size > 0 && size <= INT32_MAX) handle_ = E().miraWmpmanAdd(bytes, int32_t(size));
}

TWmpItem::~TWmpItem() {
  if (handle_ && E().miraWmpmanDel) E().miraWmpmanDel(handle_);
}

#define MIRA_WMP_CALL(entry, none, ...) (handle_ && E().entry ? E().entry(handle_, ##__VA_ARGS__) : (none))

bool TWmpItem::GetAutoRepeat() { return MIRA_WMP_CALL(miraWmpGetAutoRepeat, 0) != 0; }
void TWmpItem::SetAutoRepeat(bool repeat) { MIRA_WMP_CALL(miraWmpSetAutoRepeat, 0, repeat ? -1 : 0); }
int32_t TWmpItem::GetPan() { return MIRA_WMP_CALL(miraWmpGetPan, 0); }
void TWmpItem::SetPan(int32_t pan) { MIRA_WMP_CALL(miraWmpSetPan, 0, pan); }
int32_t TWmpItem::GetVol() { return MIRA_WMP_CALL(miraWmpGetVol, 0); }
void TWmpItem::SetVol(int32_t volume) { MIRA_WMP_CALL(miraWmpSetVol, 0, volume); }
int32_t TWmpItem::GetPosition() { return MIRA_WMP_CALL(miraWmpGetPosition, 0); }
void TWmpItem::SetPosition(int32_t ms) {
  MIRA_WMP_CALL(miraWmpSetPosition, 0, std::max(0, ms));
  end_reported_ = false;
}
int32_t TWmpItem::GetLen() { return MIRA_WMP_CALL(miraWmpGetLen, 0); }
bool TWmpItem::IsPlaying() { return MIRA_WMP_CALL(miraWmpIsPlaying, 0) != 0; }
bool TWmpItem::IsPaused() { return MIRA_WMP_CALL(miraWmpIsPaused, 0) != 0; }
bool TWmpItem::IsEnd() {
  // Latched: true on the first call that sees the end, then false until SetPosition clears it.
  if (end_reported_ || !handle_ || !E().miraWmpIsEnd || !E().miraWmpIsEnd(handle_)) return false;
  end_reported_ = true;
  return true;
}
void TWmpItem::Play() {
  // While the manager is disabled, the item is only marked and the library is not asked to play.
  if (!manager_.Enabled()) {
    suspended = true;  // started by the next ResumeAll
    return;
  }
  MIRA_WMP_CALL(miraWmpPlay, 0);
}
void TWmpItem::Pause() { MIRA_WMP_CALL(miraWmpPause, 0); }

#undef MIRA_WMP_CALL

TDMediaItem* TWmpManager::AddItem(const std::string& file_name) {
  // The reason starts as the no-library message and is replaced by the exception text when loading
  // throws, leaving item null.
  std::string why = Cp932ToUtf8(file_name) + ": no media library";
  std::unique_ptr<TWmpItem> item;
  try {
    TMemoryStream bytes;
    // The memory stream lasts only to the end of this block, after the item has been made from it.
    VrFileManager().LoadFile(bytes, file_name);
    item = std::make_unique<TWmpItem>(*this, bytes.Memory(), bytes.GetSize());
  } catch (const std::exception& e) {
    why = Cp932ToUtf8(e.what());  // names the file itself
  }
  return Keep(std::move(item), file_name, why);
}

TWmpManager& WmpManager() {
  static TWmpManager manager;
  return manager;
}

}  // namespace mira
