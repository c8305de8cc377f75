// The window messages the media library posts from its threads (loop point, end of data and time
// advance of Windows Media players, a video graph's event). They wait in a queue of their own and
// the frame loop hands them back to the library on the main thread, in the order they came.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "media/media_entries.h"

namespace mira {

class TMediaEvents {
 public:
  // More waiting messages than this means nobody drains them: later ones are dropped rather than
  // let the queue grow without end.
  static constexpr size_t kMaxWaiting = 4096;

  TMediaEvents();
  TMediaEvents(const TMediaEvents&) = delete;
  TMediaEvents& operator=(const TMediaEvents&) = delete;

  // What the library is given as the main window: its threads post through it.
  const MiraMessageSink* Sink() const { return &sink_; }
  // From any thread.
  void Post(uint32_t message, uint32_t wparam, uint32_t lparam);
  // Main thread, once a frame: every waiting message to the export of the engine it names
  // (video graph events to the video manager, the others to the Windows Media manager); an entry
  // the library lacks, or a number nobody handles, lets the message go.
  void Dispatch(const TMediaEntries& entries);
  size_t Waiting();
  size_t Dropped();

 private:
  MiraMessageSink sink_;
  std::mutex lock_;
  std::vector<MiraMessage> waiting_;
  std::vector<MiraMessage> handing_;  // swapped with waiting_, so posting never waits on a handler
  size_t dropped_ = 0;
};

}  // namespace mira
