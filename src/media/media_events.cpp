/*
 * Queues the media library's posted messages under a lock from any thread, capped at kMaxWaiting
 * with a count of those dropped, and hands them to the library's event exports on the main thread.
 */
#include "media/media_events.h"

namespace mira {

TMediaEvents::TMediaEvents() {
  sink_.context = this;
  // A lambda without captures converts to the plain function pointer the library calls; the
  // context brings it back to this queue.
  sink_.post = [](void* context, uint32_t message, uint32_t wparam, uint32_t lparam) {
    static_cast<TMediaEvents*>(context)->Post(message, wparam, lparam);
  };
}

void TMediaEvents::Post(uint32_t message, uint32_t wparam, uint32_t lparam) {
  std::lock_guard<std::mutex> hold(lock_);
  // Full queue: the message is counted and discarded.
  if (waiting_.size() >= kMaxWaiting) {
    ++dropped_;
    return;
  }
  waiting_.push_back({0, message, wparam, lparam});
}

void TMediaEvents::Dispatch(const TMediaEntries& entries) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Swapped under the lock, then handled outside it; messages posted meanwhile wait in the fresh
    // queue for the next Dispatch.
    handing_.swap(waiting_);
  }
  for (const MiraMessage& m : handing_) {
    switch (m.message) {
      case MIRA_MSG_WMP_LOOP:
      case MIRA_MSG_WMP_END:
      case MIRA_MSG_WMP_TIME:
        if (entries.miraWmpmanProcessEvent) entries.miraWmpmanProcessEvent(&m);
        break;
      case MIRA_MSG_VIDEO_EVENT:
        if (entries.miraVidmanProcessEvent) entries.miraVidmanProcessEvent(&m);
        break;
      default:
        break;
    }
  }
  // Clearing keeps the buffer's capacity for the next swap.
  handing_.clear();
}

size_t TMediaEvents::Waiting() {
  std::lock_guard<std::mutex> hold(lock_);
  return waiting_.size();
}

size_t TMediaEvents::Dropped() {
  std::lock_guard<std::mutex> hold(lock_);
  return dropped_;
}

}  // namespace mira
