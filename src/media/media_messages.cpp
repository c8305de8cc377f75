/*
 * Gives the media library a MiraWindow whose post callback appends messages to a locked queue, and
 * on the main thread hands each queued message to the library's video or Windows Media event
 * export.
 */
#include "media/media_messages.h"

#include <utility>

namespace mira {

TMediaMessages::TMediaMessages() {
  // The version and size tell the library which layout of the structure it was given.
  window_.version = MIRA_WINDOW_VERSION;
  window_.size = sizeof(MiraWindow);
  window_.context = this;
  window_.post = &TMediaMessages::PostThunk;
}

void TMediaMessages::PostThunk(void* context, const MiraMessage* message) {
  // Null context or message is ignored.
  if (context && message) static_cast<TMediaMessages*>(context)->Post(*message);
}

void TMediaMessages::Post(const MiraMessage& message) {
  std::lock_guard<std::mutex> hold(lock_);
  queue_.push_back(message);
}

void TMediaMessages::Dispatch(const TMediaEntries& entries) {
  std::vector<MiraMessage> taken;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Takes the whole queue and leaves it empty; handlers then run without the lock, so posting
    // threads never wait on them.
    taken = std::exchange(queue_, {});
  }
  for (const MiraMessage& m : taken) {
    // Video graph events go to the video manager; every other message goes to the Windows Media
    // manager.
    if (m.message == MIRA_MSG_VIDEO_EVENT) {
      if (entries.miraVidmanProcessEvent) entries.miraVidmanProcessEvent(&m);
    } else if (entries.miraWmpmanProcessEvent) {
      entries.miraWmpmanProcessEvent(&m);
    }
  }
}

void TMediaMessages::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  queue_.clear();
}

// Made on first use and shared by the whole process.
TMediaMessages& MediaMessages() {
  static TMediaMessages messages;
  return messages;
}

}  // namespace mira
