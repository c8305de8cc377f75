/*
 * Keeps two handle tables of videos: a 50-slot main table and a 256-slot table of bitmap videos.
 * PauseAll and RestartAll work as a pair through marks_, which record the main-table slots that
 * PauseAll paused. Del clears the mark of its slot, so a video that later takes that slot is not
 * restarted. SuspendAll and ResumeAll act on both tables.
 */
#include "medialib/video_manager.h"

#include <string>

#include "common/cp932.h"

namespace mira::medialib {

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

std::shared_ptr<CVideo> CVideoManager::Make(const char* name, void* stream, const StreamCallbacks& callbacks,
                                            bool grab) {
  std::string original = name ? name : "";
  std::string lower = LowerCase(original);  // a copy: the caller's string is left as it was
  // Any name containing one of these extensions, in any case, forces grab, whatever the caller
  // passed.
  grab = grab || Contains(lower, ".asf") || Contains(lower, ".wma") || Contains(lower, ".wmv");
  // Without a device manager, the video gets a null device, and its voice is not made.
  auto video = std::make_shared<CVideo>(grab, device_ ? device_->Get() : nullptr, window_);
  video->Open(original, stream, callbacks);
  return video;
}

uint32_t CVideoManager::Add(char* name, void* stream, bool grab) {
  int slot = table_.Reserve();
  if (slot < 0) return 0;
  auto video = Make(name, stream, callbacks_, grab);
  uint32_t handle = table_.Install(slot, video);
  // The handle is set after install so that the messages the video posts carry the handle it was
  // given.
  video->SetHandle(handle);
  return handle;
}

void CVideoManager::Del(uint32_t handle) {
  // The mark is cleared only when Remove succeeds and the masked slot lies within the 50 marks.
  int slot = int(handle & 511);
  if (table_.Remove(handle) && slot < int(marks_.size())) marks_[size_t(slot)] = false;
}

uint32_t CVideoManager::AddDib(const char* name, void* stream, const StreamCallbacks& callbacks) {
  int slot = dibs_.Reserve();
  if (slot < 0) return 0;
  auto video = Make(name, stream, callbacks, true);
  // -10000 is the lowest volume CVideo::SetVol accepts, so bitmap videos start silent.
  video->SetVol(-10000);
  uint32_t handle = dibs_.Install(slot, video);
  video->SetHandle(handle);
  return handle;
}

void CVideoManager::FreeDib(uint32_t handle) { dibs_.Remove(handle); }

CVideo* CVideoManager::Find(uint32_t handle) const {
  // The main table is searched first, then the bitmap table.
  if (CVideo* v = table_.Find(handle)) return v;
  return dibs_.Find(handle);
}

void CVideoManager::ProcessEvent(const MiraMessage& message) {
  if (CVideo* v = Find(message.lparam)) v->ProcessEvent(message);
}

void CVideoManager::PauseAll() {
  // A second PauseAll before a RestartAll does nothing, so the marks from the first pause are
  // kept.
  if (paused_all_) return;
  paused_all_ = true;
  marks_.fill(false);
  for (int i = 0; i < table_.kSlots; ++i) {
    table_.ForSlot(i, [&](CVideo& v) {
      // Only videos that are playing and not paused are marked, so RestartAll leaves alone those
      // the caller paused itself.
      marks_[size_t(i)] = v.IsPlaying() && !v.IsPaused();
      if (marks_[size_t(i)]) v.Pause();
    });
  }
}

void CVideoManager::RestartAll() {
  if (!paused_all_) return;
  paused_all_ = false;
  for (int i = 0; i < table_.kSlots; ++i) {
    table_.ForSlot(i, [&](CVideo& v) {
      // Only the marked videos are played again.
      if (marks_[size_t(i)]) v.Play();
    });
    // Every mark is cleared, including those of empty slots.
    marks_[size_t(i)] = false;
  }
}

void CVideoManager::SuspendAll() {
  ForEach([](CVideo& v) { v.Suspend(); });
}

void CVideoManager::ResumeAll() {
  ForEach([](CVideo& v) { v.Resume(); });
}

}  // namespace mira::medialib
