/*
 * Builds the process mixer and its sink for each kind of output, closing any earlier pair first,
 * and steps a WAV sink's rendering from the game clock.
 */
#include "media/sound_output.h"

namespace mira {

void TSoundOutput::OpenNull() {
  Close();
  mixer_ = std::make_unique<platform::AudioMixer>(platform::AudioMixer::Clock::kWall);
  sink_ = std::make_unique<platform::NullAudioSink>(*mixer_);
}

bool TSoundOutput::OpenDevice(std::string& why) {
  Close();
  mixer_ = std::make_unique<platform::AudioMixer>(platform::AudioMixer::Clock::kWall);
  sink_ = platform::OpenSdlAudioSink(*mixer_, why);
  if (sink_) return true;
  // A failed device leaves no mixer either, so IsOpen reports false.
  mixer_.reset();
  return false;
}

bool TSoundOutput::OpenWavFile(const std::string& host_path, std::string& why) {
  Close();
  mixer_ = std::make_unique<platform::AudioMixer>(platform::AudioMixer::Clock::kRendered);
  std::unique_ptr<platform::WavFileSink> wav = platform::WavFileSink::Create(*mixer_, host_path, why);
  if (!wav) {
    mixer_.reset();
    return false;
  }
  // The raw pointer lets RenderTo and Close reach the WAV sink while sink_ owns it.
  wav_ = wav.get();
  sink_ = std::move(wav);
  return true;
}

void TSoundOutput::RenderTo(uint64_t clock_ms) {
  if (!wav_) return;
  // Only the shortfall against FramesWritten is rendered, so a clock that has not moved on renders
  // nothing.
  const uint64_t due = clock_ms * platform::AudioMixer::kRate / 1000;
  if (due > wav_->FramesWritten()) wav_->Render(uint32_t(due - wav_->FramesWritten()));
}

void TSoundOutput::Close() {
  if (wav_) wav_->Close();
  wav_ = nullptr;
  sink_.reset();  // stops pulling before the mixer goes
  mixer_.reset();
}

}  // namespace mira
