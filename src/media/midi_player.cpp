/*
 * Wraps the sequencer behind one mutex, so calls from the main thread and MixInto calls from the
 * mixer never run it at the same time. The synthesiser is created lazily on the first Open and
 * handed to the sequencer. The player also holds its own reference to the loaded song, so that the
 * last reference to a replaced song can be dropped after the lock is released.
 */
#include "media/midi_player.h"

#include "platform/console.h"
#include "platform/midi_synth.h"

namespace mira {

// Detaching first means the mixer cannot call MixInto while the members are being destroyed.
TMidiPlayer::~TMidiPlayer() { SetMixer(nullptr); }

void TMidiPlayer::SetMixer(platform::AudioMixer* mixer) {
  if (mixer == mixer_) return;
  if (mixer_) mixer_->RemoveSource(this);
  mixer_ = mixer;
  // If the mixer refuses the source, the player stays unmixed, and nothing advances.
  if (mixer_ && !mixer_->AddSource(this)) mixer_ = nullptr;
}

void TMidiPlayer::Open() {
  // Creation is attempted only once: a failed font is not retried, so the warning is logged once
  // and later Opens just set open_.
  if (!tried_synth_) {
    tried_synth_ = true;
    std::string why;
    // Made outside the lock: loading a font takes a while and the mix goes on meanwhile.
    std::unique_ptr<platform::MidiSynth> synth = platform::OpenMidiSynth(platform::DefaultSoundFont(), why);
    if (!synth) platform::WriteStderr("miraplayer: MIDI plays silently: " + why + "\n");
    // The lock is held only to publish the synthesiser to the rendering thread.
    std::lock_guard lock(mutex_);
    synth_ = std::move(synth);
    sequencer_.SetSynth(synth_.get());
  }
  open_ = true;
}

void TMidiPlayer::Close() {
  // The synthesiser is kept, and the next Open reuses it.
  Stop();
  open_ = false;
}

void TMidiPlayer::Load(std::shared_ptr<const TMidiSong> song) {
  // `old` is declared before the lock, so it is destroyed after the lock is released. If it holds
  // the last reference to the previous song, that song is freed outside the lock, which the
  // mixer's MixInto also takes.
  std::shared_ptr<const TMidiSong> old;  // freed here, never in the mix
  std::lock_guard lock(mutex_);
  old = std::move(song_);
  song_ = song;
  sequencer_.Load(std::move(song));
}

void TMidiPlayer::SysEx(const uint8_t* bytes, size_t size) {
  std::lock_guard lock(mutex_);
  // With no synthesiser, the message is dropped.
  if (synth_) synth_->SysEx(bytes, size);
}

void TMidiPlayer::PlayFrom(int32_t ms) {
  std::lock_guard lock(mutex_);
  sequencer_.PlayFrom(ms);
}

void TMidiPlayer::Stop() {
  std::lock_guard lock(mutex_);
  sequencer_.Stop();
}

bool TMidiPlayer::Playing() const {
  std::lock_guard lock(mutex_);
  return sequencer_.Playing();
}

bool TMidiPlayer::Finished() const {
  std::lock_guard lock(mutex_);
  return sequencer_.Finished();
}

int32_t TMidiPlayer::PositionMs() const {
  std::lock_guard lock(mutex_);
  return sequencer_.PositionMs();
}

int32_t TMidiPlayer::LengthMs() const {
  std::lock_guard lock(mutex_);
  return sequencer_.LengthMs();
}

void TMidiPlayer::SetRepeat(bool repeat) {
  std::lock_guard lock(mutex_);
  sequencer_.SetRepeat(repeat);
}

bool TMidiPlayer::Repeat() const {
  std::lock_guard lock(mutex_);
  return sequencer_.Repeat();
}

void TMidiPlayer::SetVolumeScale(int32_t percent) {
  std::lock_guard lock(mutex_);
  sequencer_.SetVolumeScale(percent);
}

void TMidiPlayer::MixInto(int32_t* acc, uint32_t frames) {
  // Runs on the mixer's side and holds the lock for one block of frames.
  std::lock_guard lock(mutex_);
  sequencer_.Render(acc, frames);
}

}  // namespace mira
