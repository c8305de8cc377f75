// Plays a song into a synthesiser by samples: each block of frames is rendered up to the next
// event's frame, so an event sounds where the tempo map puts it, at any block size. Seeking
// silences the synthesiser and brings every channel's controllers, programs and pitch bends up
// to the new position. Controller 7 (channel volume) goes out scaled by the player's volume.
// Not thread-safe: the owner serialises every call.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "media/midi_file.h"

namespace mira {
namespace platform {
class MidiSynth;
}

class TMidiSequencer {
 public:
  static constexpr uint32_t kRate = 44100;

  // The synthesiser may be null: the song then runs silent, with its timing and end intact.
  void SetSynth(platform::MidiSynth* synth) { synth_ = synth; }
  // A new song, stopped at its start; every channel's volume back to 127.
  void Load(std::shared_ptr<const TMidiSong> song);
  bool Loaded() const { return song_ != nullptr; }

  void PlayFrom(int64_t ms);
  // Stops at once, every note silenced.
  void Stop();
  bool Playing() const { return playing_; }
  // Played to its end without repeating (cleared by PlayFrom).
  bool Finished() const { return finished_; }
  void SetRepeat(bool repeat) { repeat_ = repeat; }
  bool Repeat() const { return repeat_; }
  // Percent applied to every channel's own volume, at once while playing.
  void SetVolumeScale(int32_t percent);

  int32_t PositionMs() const;
  int32_t LengthMs() const { return song_ ? song_->LengthMs() : 0; }

  // Adds `frames` (at most the synthesiser's block) stereo frames into acc and moves on by them.
  void Render(int32_t* acc, uint32_t frames);

 private:
  uint64_t FrameOf(uint64_t micros) const;
  void Seek(uint64_t frame);
  void Dispatch(const TMidiEvent& e);
  void SendVolume(int channel);
  void RenderSynth(int32_t* acc, uint32_t frames);

  std::shared_ptr<const TMidiSong> song_;
  platform::MidiSynth* synth_ = nullptr;
  uint64_t position_ = 0;   // frames from the start
  uint64_t end_ = 0;        // the song's length in frames
  size_t next_ = 0;         // the first event not yet sent
  bool playing_ = false;
  bool finished_ = false;
  bool repeat_ = false;
  int32_t scale_ = 100;
  std::array<uint8_t, 16> volume_{};  // each channel's controller 7 as the song last set it
};

}  // namespace mira
