/*
 * Ogg Vorbis and WAV items that forward every call to the media library's entry points through one
 * player handle. Each entry point may be missing, so each call checks both the handle and the
 * pointer, answering 0 or false otherwise. An item owns the stream that the library reads. The
 * library's handle is deleted in the destructor body, which runs before the stream member is
 * destroyed. The manager builds items from game file names and passes them to Keep together with a
 * reason for the log.
 */
#include "media/ogg_manager.h"

#include <algorithm>
#include <exception>

#include "common/cp932.h"
#include "data/file_manager.h"
#include "data/stream.h"
#include "media/media_library.h"

namespace mira {

namespace {

// The entry table is looked up again on every call.
const TMediaEntries& E() { return MediaLibrary().Entries(); }

}  // namespace

// "BGM.OGG" and "a.ogg" match; names shorter than four characters never do.
bool EndsWithOgg(const std::string& name) {
  const std::string lower = LowerCase(name);
  return lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".ogg") == 0;
}

TOggItem::TOggItem(TOggManager& manager, std::unique_ptr<TStream> stream, bool is_ogg)
    : manager_(manager), stream_(std::move(stream)) {
  // The handle stays 0 when the entry point is missing or the stream is null. The library gets 1
  // for Ogg Vorbis and 0 for WAV.
  if (E().miraOggmanAdd && stream_) handle_ = E().miraOggmanAdd(stream_.get(), is_ogg ? 1 : 0);
}

// Member destruction runs after this body, so stream_ is still alive while the handle is deleted.
TOggItem::~TOggItem() {
  // The library lets go of the stream (and joins its reads) before the stream goes.
  if (handle_ && E().miraOggmanDel) E().miraOggmanDel(handle_);
}

bool TOggItem::GetAutoRepeat() { return handle_ && E().miraOggGetAutoRepeat && E().miraOggGetAutoRepeat(handle_); }
void TOggItem::SetAutoRepeat(bool repeat) {
  // The library takes -1 for on and 0 for off.
  if (handle_ && E().miraOggSetAutoRepeat) E().miraOggSetAutoRepeat(handle_, repeat ? -1 : 0);
}
int32_t TOggItem::GetPan() { return handle_ && E().miraOggGetPan ? E().miraOggGetPan(handle_) : 0; }
void TOggItem::SetPan(int32_t pan) {
  if (handle_ && E().miraOggSetPan) E().miraOggSetPan(handle_, pan);
}
int32_t TOggItem::GetVol() { return handle_ && E().miraOggGetVol ? E().miraOggGetVol(handle_) : 0; }
void TOggItem::SetVol(int32_t volume) {
  if (handle_ && E().miraOggSetVol) E().miraOggSetVol(handle_, volume);
}
int32_t TOggItem::GetPosition() { return handle_ && E().miraOggGetPosition ? E().miraOggGetPosition(handle_) : 0; }
void TOggItem::SetPosition(int32_t ms) {
  if (handle_ && E().miraOggSetPosition) E().miraOggSetPosition(handle_, std::max(0, ms));
}
int32_t TOggItem::GetLen() { return handle_ && E().miraOggGetLen ? E().miraOggGetLen(handle_) : 0; }
bool TOggItem::IsPaused() { return handle_ && E().miraOggIsPaused && E().miraOggIsPaused(handle_); }
// A paused sound counts as not playing.
bool TOggItem::IsPlaying() { return handle_ && E().miraOggIsPlaying && E().miraOggIsPlaying(handle_) && !IsPaused(); }

bool TOggItem::IsEnd() {
  // True the first time the library reports the end, false on every call after that.
  if (end_reported_ || !handle_ || !E().miraOggIsEnd || !E().miraOggIsEnd(handle_)) return false;
  end_reported_ = true;
  return true;
}

void TOggItem::Play() {
  // While the manager is off, the item is only marked, and nothing reaches the library.
  if (!manager_.Enabled()) {
    suspended = true;  // started by the next ResumeAll
    return;
  }
  if (handle_ && E().miraOggPlay) E().miraOggPlay(handle_);
}

void TOggItem::Pause() {
  if (handle_ && E().miraOggPause) E().miraOggPause(handle_);
}

TDMediaItem* TOggManager::AddItem(const std::string& file_name) {
  // This reason stands when the item is made but may have no handle. It depends on whether the
  // library was initialised at all.
  std::string why = Cp932ToUtf8(file_name) + ": " +
                    (MediaLibrary().Initialised() ? "not a sound the media library can play" : "no media library");
  std::unique_ptr<TOggItem> item;
  try {
    item = std::make_unique<TOggItem>(*this, VrFileManager().OpenContentStream(file_name), EndsWithOgg(file_name));
  } catch (const std::exception& e) {
    // An exception's message replaces the default reason, and no item is made.
    why = Cp932ToUtf8(e.what());  // names the file itself
  }
  // A sound that cannot play behaves as a finished one.
  return Keep(std::move(item), file_name, why);
}

TOggManager& OggManager() {
  // Created on the first call.
  static TOggManager manager;
  return manager;
}

}  // namespace mira
