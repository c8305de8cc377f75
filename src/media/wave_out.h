// The wave-out path, used when game.ini turns DirectSound off: the player's own small mixer.
// Each voice reads PCM from its stream, converted to 44.1 kHz 16-bit stereo by a fixed table of
// source formats, scaled by an integer volume (0..256) and added into blocks of `delay` ms with
// saturation. The blocks are queued (at most two ahead) and played as one source of the process's
// mixer. A feeder thread tops the queue up every delay/4 ms; when the mix is rendered by the game
// clock, blocks are mixed as the mix asks for them instead, so the result is the same every run.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/mixer_api.h"

namespace mira {

class TStream;

// A voice: where it reads, how loud, and whether it plays.
struct TWavBuffer {
  MiraPcmFormat format{};
  TStream* source = nullptr;  // owned by the item
  int64_t size = 0;           // the source's size in bytes
  std::vector<uint8_t> scratch;
  bool exhausted = false;
  uint32_t last_mix_ms = 0;
  int64_t read_offset = 0;
  int32_t volume = 256;  // 256 = unity
  bool playing = false;
  bool paused = false;
  bool loop = false;
};

class TWavOut final : public platform::AudioMixer::Source {
 public:
  static constexpr uint32_t kRate = 44100;

  // `clock_ms` gives the time that voices' positions and ends are measured by.
  TWavOut(int32_t delay_ms, std::function<uint32_t()> clock_ms);
  ~TWavOut() override { Close(); }
  TWavOut(const TWavOut&) = delete;
  TWavOut& operator=(const TWavOut&) = delete;

  // Joins the mix of `mixer` (nullptr: none); with a feeder thread, or mixing on demand.
  void Open(platform::AudioMixer* mixer, bool feeder_thread);
  // Leaves the mix and stops the feeder; the voices stay.
  void Close();

  TWavBuffer* AddVoice(const MiraPcmFormat& format, TStream* source, int64_t size);
  void RemoveVoice(TWavBuffer* voice);
  void Play(TWavBuffer* voice);
  void Pause(TWavBuffer* voice);
  void SetVolume(TWavBuffer* voice, int32_t volume);
  void SetReadOffset(TWavBuffer* voice, int64_t offset);
  void SetLoop(TWavBuffer* voice, bool loop);
  bool Loop(const TWavBuffer* voice) const;
  bool Playing(const TWavBuffer* voice) const;
  // Exhausted, and the last of it has had time to be heard.
  bool Finished(const TWavBuffer* voice) const;
  // Where the listener is, in source bytes.
  int64_t PositionBytes(const TWavBuffer* voice) const;

  uint32_t BlockFrames() const { return block_frames_; }
  // Mixes the next block of every active voice into `block` (BlockFrames stereo frames); false
  // when no voice was active.
  bool MixBlock(int16_t* block);

  void MixInto(int32_t* acc, uint32_t frames) override;

 private:
  static int64_t BytesOf(const MiraPcmFormat& f, int64_t ms);
  void MixVoice(TWavBuffer& v, int16_t* block);
  uint32_t ReadSource(TWavBuffer& v, uint32_t wanted);
  bool AnyActive() const;
  bool FeedOnce();  // one block into the queue when there is room; false when none was added
  void Feeder();

  const int32_t delay_;
  const uint32_t block_frames_;
  std::function<uint32_t()> clock_ms_;

  mutable std::mutex voices_mutex_;  // the voices and their sources, held while a block is mixed
  std::vector<std::unique_ptr<TWavBuffer>> voices_;
  std::vector<int16_t> block_;

  std::mutex queue_mutex_;  // the queued frames alone: the mix takes only this one when fed
  std::vector<int16_t> queue_;
  size_t queue_read_ = 0;   // in frames
  size_t queue_count_ = 0;  // frames queued

  platform::AudioMixer* mixer_ = nullptr;
  bool threaded_ = false;
  std::mutex wake_mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread feeder_;
};

}  // namespace mira
