// The device the library's voices go to: its own when it has opened one, else the mixer whose
// interface the caller keeps in its sound-device variable (read anew each time, since the caller
// may fill it after initialisation), else a device of its own, opened then. Main thread only.
#pragma once
#include <thread>  // std::chrono (the whole <chrono> does not build with the CP932 execution character set)
#include <memory>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_sinks.h"

namespace mira::medialib {

class SoundDevice {
 public:
  explicit SoundDevice(void** caller_variable) : variable_(caller_variable) {}
  ~SoundDevice();

  // nullptr only when no device at all can be had.
  const MiraMixerApi* Get();
  // The clock of the device last handed out (the wall clock before any).
  uint32_t ClockMs();

 private:
  const MiraMixerApi* CallerDevice() const;
  const MiraMixerApi* OpenOwn();

  void** variable_;
  std::unique_ptr<platform::AudioMixer> own_mixer_;
  std::unique_ptr<platform::AudioSink> own_sink_;  // stopped before the mixer goes
  const MiraMixerApi* last_ = nullptr;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace mira::medialib
