// One video: a decoding thread that reads the container ahead of the clock, keeps a few converted
// frames and feeds the audio into a voice on the device, and the main thread's side that picks the
// frame for the present time. The clock is the device's, on which the audio plays (so the picture
// follows the sound); it stands still while the video is paused.
//
// Frames: the thread writes only into frames of its queue; the main thread swaps the one it shows
// into the front bitmap, which nothing else writes (a double buffer). The main thread waits for a
// frame it needs at most kFrameWaitMs, then shows what there is. Each video has its own lock and
// condition variables; destroying it stops and joins its thread before anything is freed.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "medialib/av_decoder.h"
#include "medialib/caller_window.h"
#include "medialib/stream_callbacks.h"

namespace mira::medialib {

class CVideo {
 public:
  static constexpr int kFramesAhead = 4;
  static constexpr int kFramesMax = 16;  // reading waits while this many frames are queued
  static constexpr int kFrameWaitMs = 1000;
  static constexpr int kResumeMarginMs = 1000;

  // `device` may be null (no sound); `window` receives the end-of-data event.
  CVideo(bool grab, const MiraMixerApi* device, CallerWindow window);
  ~CVideo();
  CVideo(const CVideo&) = delete;
  CVideo& operator=(const CVideo&) = delete;

  // Opens `name`'s media: from `stream` for the streamed extensions, else by the name as a path.
  // A video whose media cannot be opened keeps no media: it is at its end and plays nothing.
  void Open(const std::string& name, void* stream, const StreamCallbacks& callbacks);
  void SetHandle(uint32_t handle) { handle_ = handle; }
  bool HasMedia() const { return decoder_ != nullptr; }
  bool grab() const { return grab_; }

  int32_t Play();
  int32_t Pause();
  bool IsPaused() const { return paused_; }
  bool IsPlaying() const { return playing_; }
  // Also the main thread's look at the clock: the end event is posted as soon as it is reached.
  bool IsEnd();
  int32_t GetLen() const;
  int32_t GetPosition();
  void SetPosition(int32_t ms);
  void ProcessEvent(const MiraMessage& message);
  void Suspend();
  void Resume();

  bool auto_repeat = false;
  bool visible = true;
  MiraRect source_rect{}, dest_rect{};
  int32_t GetVol() const;
  void SetVol(int32_t volume);
  int32_t GetPan() const;
  void SetPan(int32_t pan);
  int32_t SourceWidth() const { return width_; }
  int32_t SourceHeight() const { return height_; }

  // The frame for the present time into the front bitmap; false without a picture.
  bool GetDIBInfo(void** info, void** bits);
  const MiraVideoDC* GetDC();
  // True when the frame for the present time differs from the one GetDC handed out last.
  bool NeedPaint();

  // For tests and benchmarks: waits until the thread has nothing to do for now (its queue full
  // or the data at its end); false when it did not come to rest within the time limit.
  bool WaitIdle(int timeout_ms);

 private:
  struct Pending {  // decoded audio not yet in the voice
    std::vector<uint8_t> bytes;
    size_t start = 0;
    int64_t pts_ms = 0;  // of bytes[start]
    size_t Size() const { return bytes.size() - start; }
  };

  void StartThread();
  void StopThread();
  void ThreadMain();
  bool DecodeStep(std::unique_lock<std::mutex>& lock);
  void FeedAudio();
  void RestartAudio();
  void WriteAudio(uint32_t space);
  void CheckComplete();
  void PollEnd();
  int64_t ClockMs() const;
  int64_t PositionLocked() const;
  void SeekLocked(int64_t ms);
  void ClearQueueLocked();
  bool TakeFrameLocked(std::unique_lock<std::mutex>& lock);
  int64_t EndMsLocked() const;
  void OpenVoice();
  void CloseMedia();

  const bool grab_;
  const MiraMixerApi* device_;
  CallerWindow window_;
  uint32_t handle_ = 0;
  std::string name_;
  void* stream_ = nullptr;
  StreamCallbacks callbacks_;

  // Main thread only.
  bool started_ = false, playing_ = false, paused_;
  int32_t volume_ = 0, pan_ = 0;
  int64_t kept_position_ = 0;
  bool suspended_ = false;
  int32_t width_ = 0, height_ = 0;
  MiraBitmapInfo info_{};
  std::vector<uint8_t> front_;  // the bitmap the caller draws from
  MiraVideoDC dc_{};
  int64_t front_pts_ = -1;      // the frame in front_, -1 before any
  int64_t handed_pts_ = -2;     // the frame GetDC handed out last

  // Shared with the thread, under lock_.
  mutable std::mutex lock_;
  std::condition_variable wake_;   // the thread: work or stop
  std::condition_variable ready_;  // the main thread: frames arrived or the thread rests
  std::unique_ptr<AvDecoder> decoder_;  // used by the thread while it runs
  std::thread thread_;
  bool stop_ = false;
  bool resting_ = false;
  uint64_t rests_ = 0;  // times the thread came to rest
  uint64_t generation_ = 0;  // raised by every seek
  bool seek_pending_ = false;
  int64_t seek_ms_ = 0;
  bool decoded_end_ = false;
  bool complete_posted_ = false;
  int64_t data_end_ms_ = 0;
  std::deque<VideoFrame> frames_;
  std::vector<std::vector<uint8_t>> spare_;
  // The clock: base position and the device time it was taken at; running while playing.
  bool running_ = false;
  int64_t base_position_ = 0;
  int64_t base_clock_ = 0;
  // Audio.
  uint32_t voice_ = 0;
  uint32_t ring_bytes_ = 0;
  Pending pending_;
  bool audio_restart_ = true;
  uint32_t write_offset_ = 0, last_cursor_ = 0;
  int64_t written_ = 0, played_ = 0;
};

}  // namespace mira::medialib
