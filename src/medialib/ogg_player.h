// One sound on the device. A sound that fits in three seconds is decoded once into a voice of its
// own size (fully buffered); a longer one streams through a three-second ring that refill passes
// top up every 50 ms (streamed), with a table of 100 slices that tells which source frame each
// hundredth of the ring holds, so the play cursor gives the position without per-sample work.
//
// Locks: the manager's lock guards the player's state; the source lock is held by whoever uses
// the decoder. Decoding happens under the source lock only, and what it produced is committed
// under the manager's lock, so getters and the other players never wait for a decode. The source
// lock is always taken first.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "medialib/pcm_source.h"

namespace mira::medialib {

class COggPlayer {
 public:
  explicit COggPlayer(std::mutex& manager_lock) : lock_(manager_lock) {}
  COggPlayer(const COggPlayer&) = delete;
  COggPlayer& operator=(const COggPlayer&) = delete;
  ~COggPlayer();

  // Before the player is shared: opens the source and makes its voice on `device`. A sound that
  // cannot be opened or decoded keeps no media and is at its end for good.
  void Open(void* stream, bool is_ogg, const StreamCallbacks& callbacks, const MiraMixerApi* device);
  bool HasMedia() const { return voice_ != 0; }

  bool Play();
  void Pause();
  void SetPosition(int32_t ms);
  void SetAutoRepeat(bool repeat);
  void SetVol(int32_t volume);
  void SetPan(int32_t pan);
  int32_t GetLen() const;
  int32_t GetPosition() const;
  bool IsEnd() const;
  bool IsPlaying() const;
  bool IsPaused() const;
  bool GetAutoRepeat() const;
  int32_t GetVol() const;
  int32_t GetPan() const;
  int32_t GetBuffPos() const;
  int32_t GetBuffSize() const;
  int32_t GetWritePos() const;

  // One refill step (the worker thread's or the manager's update pass).
  void Refill();
  // Stops and frees the media, after waiting for a decode of this player to finish. The player
  // must already be out of its table; the caller holds no lock.
  void Close();

 private:
  // A run of decoded bytes that came from consecutive source frames.
  struct Segment {
    uint32_t offset;  // in the scratch block
    uint32_t bytes;
    int64_t frame;  // source frame of its first byte
  };
  struct Decoded {
    uint32_t bytes = 0;
    std::vector<Segment> segments;
  };

  bool FullyBuffered() const { return buffer_frames_ >= total_; }
  bool OpenVoice(const MiraMixerApi* device);
  Decoded Decode(uint32_t at_least, uint32_t at_most, bool loop);
  void Commit(uint32_t offset, const Decoded& d);
  void CommitSilence(uint32_t offset, uint32_t bytes);
  void SetSlices(uint32_t offset, uint32_t bytes, int64_t frame, bool same_frame);
  int64_t SliceFrame(uint32_t cursor) const;
  int64_t EndFrame() const { return known_end_ < total_ ? known_end_ : total_; }
  bool PlayBuffered();
  bool StartStream(int64_t frame, bool loop, bool play);
  uint32_t HalfBuffer() const;
  uint32_t Cursor() const;

  std::mutex& lock_;
  std::mutex source_lock_;
  std::unique_ptr<CPcmSource> source_;
  const MiraMixerApi* device_ = nullptr;
  uint32_t voice_ = 0;
  std::vector<uint8_t> scratch_;  // one ring's worth, made once
  MiraPcmFormat format_{};
  uint32_t size_ = 0;  // ring size in bytes
  int64_t total_ = 0;  // source frames
  int64_t buffer_frames_ = 0;
  int64_t known_end_ = INT64_MAX;  // where decoding actually ended, once seen
  int64_t start_position_ = 0;     // frames when streamed, ms when fully buffered
  uint32_t play_cursor_ = 0;
  uint32_t write_offset_ = 0;
  std::array<int64_t, 100> slices_{};
  bool playing_ = false;
  bool paused_ = false;
  bool auto_repeat_ = false;
  bool closing_ = false;
  bool started_ = false;  // Play has been asked for: only then can the sound be at its end
  int32_t volume_ = 0;
  int32_t pan_ = 0;
};

}  // namespace mira::medialib
