// The process's one mix: voices (rings of PCM in their own formats, like sound buffers) mixed into
// 44.1 kHz 16-bit stereo by a pull callback that the output sink calls. The callback allocates
// nothing and takes only the mixer's own lock, which writers hold just for a copy into a voice.
#pragma once
#include <array>
#include <atomic>
#include <thread>  // std::chrono (the whole <chrono> does not build with the CP932 execution character set)
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/mixer_api.h"

namespace mira::platform {

class AudioMixer {
 public:
  static constexpr uint32_t kRate = 44100;  // output frames per second, 2 channels of 16 bits
  static constexpr uint32_t kMaxVoices = 1024;
  // Where ClockMs comes from: the wall clock for a live device, the frames mixed so far for one
  // that renders offline (so that everything timed by it is the same on every run).
  enum class Clock { kWall, kRendered };

  // A producer of sound mixed beside the voices (a synthesiser, a mixer of its own): called from
  // Mix under the mixer's lock, it adds `frames` (at most kChunk) interleaved stereo frames at
  // 16-bit scale into `acc`. It must not allocate, read files or wait on a lock held for long.
  class Source {
   public:
    virtual ~Source() = default;
    virtual void MixInto(int32_t* acc, uint32_t frames) = 0;
  };
  static constexpr uint32_t kMaxSources = 16;

  explicit AudioMixer(Clock clock = Clock::kWall);
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // The voice operations of MiraMixerApi (see mixer_api.h for their contracts).
  uint32_t CreateVoice(const MiraPcmFormat& format, uint32_t bytes);
  void DestroyVoice(uint32_t voice);
  bool Write(uint32_t voice, uint32_t offset, const void* data, uint32_t bytes);
  bool Fill(uint32_t voice, uint32_t offset, uint8_t value, uint32_t bytes);
  bool Play(uint32_t voice, bool looping);
  bool Stop(uint32_t voice);
  int Status(uint32_t voice) const;
  uint32_t Position(uint32_t voice) const;
  bool SetPosition(uint32_t voice, uint32_t play_cursor);
  bool SetVolume(uint32_t voice, int32_t volume);
  bool SetPan(uint32_t voice, int32_t pan);
  uint32_t ClockMs() const;
  int VoiceCount() const;

  // Adds a source to the mix (false when kMaxSources are in); after RemoveSource returns, the
  // source is not called again and may be freed.
  bool AddSource(Source* source);
  void RemoveSource(Source* source);

  // The pull callback: `frames` interleaved stereo frames of every playing voice, saturated.
  void Mix(int16_t* out, uint32_t frames);

  // This mixer as the C interface that is handed to the media library.
  const MiraMixerApi* Api() const { return &api_; }

  // Whether a format can be given to a voice (PCM, 8/16 bits, 1-2 channels, 1-192 kHz).
  static bool Playable(const MiraPcmFormat& format);
  static constexpr uint32_t kChunk = 1024;  // frames mixed per pass of the accumulator
  // Amplitude factor of a level in hundredths of a decibel: 10^(v/2000), 0 at -10000 and below.
  static double LevelFactor(int32_t hundredths_db);

 private:
  struct Voice {
    std::unique_ptr<uint8_t[]> data;
    uint32_t bytes = 0;
    uint32_t frames = 0;
    uint16_t channels = 0;
    uint16_t bits = 0;
    uint32_t block = 0;
    uint64_t step = 0;      // source frames per output frame, 32.32 fixed point
    uint64_t position = 0;  // source frame, 32.32 fixed point
    bool in_use = false;
    bool playing = false;
    bool looping = false;
    int32_t volume = 0;
    int32_t pan = 0;
    int32_t gain_left = 65536;  // Q16
    int32_t gain_right = 65536;
    uint32_t generation = 1;
  };
  Voice* Find(uint32_t voice);
  const Voice* Find(uint32_t voice) const;
  static void UpdateGains(Voice& v);
  static void CopyIntoRing(Voice& v, uint32_t offset, const uint8_t* data, int fill, uint32_t bytes);
  void MixVoice(Voice& v, int32_t* acc, uint32_t frames);
  static void MixStereo16(Voice& v, int32_t* acc, uint32_t frames);
  static void MixAny(Voice& v, int32_t* acc, uint32_t frames);

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;  // kMaxVoices slots, made once
  std::array<int32_t, kChunk * 2> acc_{};
  std::array<Source*, kMaxSources> sources_{};
  Clock clock_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::atomic<uint64_t> frames_mixed_{0};
  MiraMixerApi api_{};
};

}  // namespace mira::platform
