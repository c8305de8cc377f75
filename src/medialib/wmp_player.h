// One Windows Media audio file: the whole file copied into the player, decoded by the ASF demuxer
// and the WMA decoders on a thread of the player's own, and streamed into a three-second ring on
// the device. The thread decodes only as far as the time it has been granted (1.5 s at a start,
// then what the free space of the ring can take, at least 0.1 s at a time), posts the loop message
// (0x680) once per end of data when repeating and the end message (0x681) once the last sample has
// been heard; the caller hands those back through ProcessEvent on its main thread.
//
// Each player has its own lock and condition variable; every wait has a time limit; destroying a
// player stops and joins its thread before anything is freed.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "medialib/av_decoder.h"
#include "medialib/caller_window.h"

namespace mira::medialib {

class CWmpPlayer {
 public:
  static constexpr int kStartWaitMs = 2000;
  static constexpr int kPassMs = 50;
  static constexpr int64_t kFirstGrantMs = 1500;
  static constexpr int64_t kLeastGrantMs = 100;

  CWmpPlayer(const MiraMixerApi* device, CallerWindow window) : device_(device), window_(window) {}
  ~CWmpPlayer();
  CWmpPlayer(const CWmpPlayer&) = delete;
  CWmpPlayer& operator=(const CWmpPlayer&) = delete;

  // A file that cannot be opened (or has no audio) leaves a player that never plays.
  void Open(const void* memory, int32_t size);
  void SetHandle(uint32_t handle) { handle_ = handle; }
  bool Opened() const { return decoder_ != nullptr; }

  int32_t Play();
  void Pause();
  void SetPosition(int32_t ms);
  int32_t GetPosition();
  int32_t GetLen() const;
  bool IsEnd() const;
  bool IsPaused() const { return paused_; }
  bool IsPlaying() const { return playing_; }
  int32_t GetBuffPos();
  int32_t GetBuffSize() const { return int32_t(ring_bytes_); }
  int32_t GetWritePos();
  int32_t GetVol() const { return volume_; }
  void SetVol(int32_t volume);
  int32_t GetPan() const { return pan_; }
  void SetPan(int32_t pan);
  bool GetAutoRepeat();
  void SetAutoRepeat(bool repeat);
  void ProcessEvent(const MiraMessage& message);

  // For tests: waits until the thread rests (ring full, time used up, or data at its end); false
  // when it did not within the limit.
  bool WaitIdle(int timeout_ms);

 private:
  struct Mark {  // from this many bytes written on, the data is the file from time_ms
    int64_t written;
    int64_t time_ms;
  };

  bool Start(int64_t ms);
  void Stop();
  void ThreadMain();
  void Pass(std::unique_lock<std::mutex>& lock);
  bool Fill(std::unique_lock<std::mutex>& lock);
  void AtEndOfData();
  void WatchEnd();
  void Track();
  void WriteBytes(const uint8_t* data, uint32_t bytes);
  void StartVoice();
  int64_t PositionLocked() const;
  int64_t BytesToMs(int64_t bytes) const;

  const MiraMixerApi* device_;
  CallerWindow window_;
  uint32_t handle_ = 0;
  std::unique_ptr<AvDecoder> decoder_;  // the thread's while it runs
  MiraPcmFormat format_{};
  int64_t duration_ms_ = 0;

  // Main thread only.
  bool playing_ = false, paused_ = false, resume_possible_ = false;
  int64_t start_ms_ = 0;  // where the next Play after SetPosition starts
  int64_t paused_position_ = 0;
  int32_t volume_ = 0, pan_ = 0;

  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable rest_;
  std::thread thread_;
  bool stop_ = false;
  bool resting_ = false;
  uint64_t rests_ = 0;  // times the thread came to rest
  bool feeding_ = false;  // playing and not paused, as the thread sees it
  bool auto_repeat_ = false;
  bool restart_pending_ = false;
  bool restart_continuous_ = false;  // a loop: go on writing where the data ended
  int64_t restart_ms_ = 0;
  uint32_t voice_ = 0, ring_bytes_ = 0;
  bool started_ = false;       // the voice plays
  bool end_of_data_ = false;
  bool ended_ = false;
  bool loop_posted_ = false;   // once per end of data
  int64_t user_clock_ms_ = 0;  // how far the decoder may go
  int64_t decoded_ms_ = 0;
  uint32_t write_offset_ = 0, last_cursor_ = 0;
  int64_t written_ = 0, played_ = 0, end_written_ = 0;
  uint32_t watch_[2][2] = {};  // the loop point's ranges of the ring
  std::deque<Mark> marks_;
  std::vector<uint8_t> pending_;
  size_t pending_start_ = 0;
};

}  // namespace mira::medialib
