// The media library's window messages on this platform: its threads post them into this queue
// (through the MiraWindow the library was given), and the frame loop hands them back to the
// library on the main thread, as the main window did with its private messages 0x680-0x683.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "media/media_entries.h"

namespace mira {

class TMediaMessages {
 public:
  TMediaMessages();
  TMediaMessages(const TMediaMessages&) = delete;
  TMediaMessages& operator=(const TMediaMessages&) = delete;

  // What miraInit is given as the address of the main window's handle; lives as long as the queue.
  void* WindowVariable() { return &window_pointer_; }
  // Any thread.
  void Post(const MiraMessage& message);
  // Main thread: every queued message to miraWmpmanProcessEvent (0x680, 0x681, 0x683) or
  // miraVidmanProcessEvent (0x682), in the order posted.
  void Dispatch(const TMediaEntries& entries);
  // Drops what is queued (the library is being finalised).
  void Clear();

 private:
  static void PostThunk(void* context, const MiraMessage* message);

  std::mutex lock_;
  std::vector<MiraMessage> queue_;
  MiraWindow window_{};
  const MiraWindow* window_pointer_ = &window_;
};

// The process's queue of media messages.
TMediaMessages& MediaMessages();

}  // namespace mira
