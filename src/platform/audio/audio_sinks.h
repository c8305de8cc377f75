// Where the mix goes. A sink pulls frames from one AudioMixer: the sound card through SDL2, a null
// sink that pulls at the pace of the wall clock and throws the frames away (so that voices still
// advance and end), or a WAV file rendered offline in steps its owner chooses, which makes a run's
// audio the same on every machine, byte for byte. The mixer must outlive its sink.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_mixer.h"

namespace mira::platform {

class AudioSink {
 public:
  virtual ~AudioSink() = default;
};

// The default output device through SDL2 audio; nullptr (with the reason) when there is none.
// SDL's driver may be chosen with SDL_AUDIODRIVER (for example "dummy" on a machine without sound).
std::unique_ptr<AudioSink> OpenSdlAudioSink(AudioMixer& mixer, std::string& why);

class NullAudioSink final : public AudioSink {
 public:
  explicit NullAudioSink(AudioMixer& mixer);
  ~NullAudioSink() override;

 private:
  void Run();

  AudioMixer& mixer_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

// A 16-bit stereo 44.1 kHz WAV file; the mixer should use the rendered clock.
class WavFileSink final : public AudioSink {
 public:
  // nullptr (with the reason) when the file cannot be made.
  static std::unique_ptr<WavFileSink> Create(AudioMixer& mixer, const std::string& host_path, std::string& why);
  ~WavFileSink() override { Close(); }

  // Mixes the next `frames` frames into the file; a copy goes to `copy` when given.
  void Render(uint32_t frames, std::vector<int16_t>* copy = nullptr);
  uint64_t FramesWritten() const { return frames_; }
  // Completes the header; later renders are not written.
  void Close();

 private:
  WavFileSink(AudioMixer& mixer, std::ofstream file) : mixer_(mixer), file_(std::move(file)) {}
  void WriteHeader();

  AudioMixer& mixer_;
  std::ofstream file_;
  std::vector<int16_t> block_;
  uint64_t frames_ = 0;
};

}  // namespace mira::platform
