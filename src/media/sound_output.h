// The process's sound output: the one mixer every sound reaches (the player's own voices and,
// through its C interface, the media library's) and where the mix goes — the sound card, a null
// sink that lets voices run and end at the pace of the wall clock, or a WAV file rendered in
// step with the game clock, the same on every run.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_sinks.h"

namespace mira {

class TSoundOutput {
 public:
  TSoundOutput() = default;
  ~TSoundOutput() { Close(); }
  TSoundOutput(const TSoundOutput&) = delete;
  TSoundOutput& operator=(const TSoundOutput&) = delete;

  void OpenNull();
  // The sound card; false (with the reason) when there is none.
  bool OpenDevice(std::string& why);
  // A WAV file at a host path; false (with the reason) when it cannot be made.
  bool OpenWavFile(const std::string& host_path, std::string& why);
  bool IsOpen() const { return mixer_ != nullptr; }
  // True when the mix is rendered by the game clock (a WAV file), so that everything feeding it
  // must be stepped by the frame loop too.
  bool Rendered() const { return wav_ != nullptr; }

  // The mixer as handed to the media library; nullptr when closed.
  const MiraMixerApi* Api() const { return mixer_ ? mixer_->Api() : nullptr; }
  platform::AudioMixer* Mixer() { return mixer_.get(); }

  // The game clock stands at clock_ms: a WAV file receives the mix up to it (frames counted from
  // the whole time, so rounding never drifts). Live sinks pull by themselves.
  void RenderTo(uint64_t clock_ms);
  // Stops the sink (the WAV file's header completed) and frees the mixer.
  void Close();

 private:
  std::unique_ptr<platform::AudioMixer> mixer_;
  std::unique_ptr<platform::AudioSink> sink_;
  platform::WavFileSink* wav_ = nullptr;  // the sink, when it is a WAV file
};

}  // namespace mira
