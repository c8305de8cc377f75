// The MIDI player the MIDI items share: a sequencer driving the synthesiser, mixed as a source of
// the process's one mixer so that it is timed by the samples it renders (a rendered WAV file gets
// the same notes at the same frames on every run). The main thread drives it; the mixer renders
// it; one lock of its own, held only for short steps, keeps them apart.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "media/midi_sequencer.h"
#include "platform/audio/audio_mixer.h"

namespace mira {

namespace platform {
class MidiSynth;
}

class TMidiPlayer final : public platform::AudioMixer::Source {
 public:
  TMidiPlayer() = default;
  ~TMidiPlayer() override;
  TMidiPlayer(const TMidiPlayer&) = delete;
  TMidiPlayer& operator=(const TMidiPlayer&) = delete;

  // Where the player is mixed (nullptr: nowhere, nothing advances).
  void SetMixer(platform::AudioMixer* mixer);

  // The device: the synthesiser with the system's General MIDI font, made on the first Open. A
  // font that cannot be loaded is said once on the log; the songs then run silent.
  void Open();
  void Close();
  bool IsOpen() const { return open_; }

  void Load(std::shared_ptr<const TMidiSong> song);
  void SysEx(const uint8_t* bytes, size_t size);
  void PlayFrom(int32_t ms);
  void Stop();
  bool Playing() const;
  bool Finished() const;
  int32_t PositionMs() const;
  int32_t LengthMs() const;
  void SetRepeat(bool repeat);
  bool Repeat() const;
  // The scale of controller 7 on every channel, in percent.
  void SetVolumeScale(int32_t percent);

  void MixInto(int32_t* acc, uint32_t frames) override;

 private:
  mutable std::mutex mutex_;
  TMidiSequencer sequencer_;
  std::unique_ptr<platform::MidiSynth> synth_;
  std::shared_ptr<const TMidiSong> song_;
  platform::AudioMixer* mixer_ = nullptr;
  bool open_ = false;
  bool tried_synth_ = false;
};

}  // namespace mira
