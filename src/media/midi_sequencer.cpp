/*
 * Plays a song on a frame clock at 44100 Hz: event times in microseconds become frames, and next_
 * walks through the time-ordered event list. Render alternates between two steps: it dispatches
 * every event that is due at the position, then renders the synthesiser up to the next event or
 * the end. Channel volume (controller 7) is kept unscaled for each channel and sent multiplied by
 * the scale. Seek resets the synthesiser and replays every non-note event before the target.
 */
#include "media/midi_sequencer.h"

#include <algorithm>

#include "platform/midi_synth.h"

namespace mira {

namespace {

constexpr uint8_t kVolumeController = 7;

// Statuses run from 0x80 to 0xEF, so a high nibble of at most 0x90 is note-off or note-on, and
// 0xA0 is polyphonic pressure. Skipping these on seek keeps notes from starting at the new
// position.
bool IsNote(const TMidiEvent& e) { return (e.status & 0xf0) <= 0x90 || (e.status & 0xf0) == 0xa0; }

}  // namespace

uint64_t TMidiSequencer::FrameOf(uint64_t micros) const {
  // The 128-bit product cannot overflow. For example, 1,500,000 µs × 44100 / 1,000,000 = 66150
  // frames.
  return uint64_t((unsigned __int128)micros * kRate / 1000000u);
}

void TMidiSequencer::Load(std::shared_ptr<const TMidiSong> song) {
  song_ = std::move(song);
  // With no song, the end is frame 0 and nothing plays.
  end_ = song_ ? FrameOf(song_->length_micros) : 0;
  playing_ = finished_ = false;
  volume_.fill(127);
  Seek(0);
}

void TMidiSequencer::Seek(uint64_t frame) {
  // A position past the end is clamped to it. next_ goes back to 0 because the state is rebuilt
  // from the start.
  position_ = std::min(frame, end_);
  next_ = 0;
  if (synth_) synth_->Reset();
  volume_.fill(127);
  if (!song_) return;
  // Everything but the notes before the new position, so that it sounds as if played through.
  const auto& events = song_->events;
  // The comparison is strict, so an event exactly at the position is left for Render to dispatch
  // when it is due.
  for (; next_ < events.size() && FrameOf(events[next_].micros) < position_; ++next_) {
    const TMidiEvent& e = events[next_];
    if (!IsNote(e)) Dispatch(e);
  }
  // Every channel is sent its volume, including channels the song never set, which get 127 scaled.
  for (int ch = 0; ch < 16; ++ch) SendVolume(ch);
}

void TMidiSequencer::PlayFrom(int64_t ms) {
  if (!song_) return;
  // For example, 1500 ms gives 1500 × 44100 / 1000 = 66150 frames. A negative time starts at 0.
  Seek(uint64_t(std::max<int64_t>(ms, 0)) * kRate / 1000);
  playing_ = true;
  finished_ = false;
}

void TMidiSequencer::Stop() {
  playing_ = false;
  if (synth_) synth_->Reset();
}

void TMidiSequencer::SetVolumeScale(int32_t percent) {
  // While stopped, the scale is only stored; the next Seek sends it.
  scale_ = std::clamp(percent, 0, 100);
  if (playing_)
    for (int ch = 0; ch < 16; ++ch) SendVolume(ch);
}

// For example, 66150 frames gives 1500 ms; the result is capped at INT32_MAX.
int32_t TMidiSequencer::PositionMs() const { return int32_t(std::min<uint64_t>(position_ * 1000 / kRate, INT32_MAX)); }

void TMidiSequencer::SendVolume(int channel) {
  // For example, a song volume of 100 at scale 50 sends 50. The largest value is 127 × 100 / 100,
  // which fits in a byte.
  if (synth_) synth_->Send(uint8_t(0xb0 | channel), kVolumeController, uint8_t(volume_[size_t(channel)] * scale_ / 100));
}

void TMidiSequencer::Dispatch(const TMidiEvent& e) {
  // Controller 7 is stored unscaled, so that a later scale change can be applied to the song's own
  // value.
  if ((e.status & 0xf0) == 0xb0 && e.data1 == kVolumeController) {
    volume_[e.status & 0x0f] = e.data2;
    SendVolume(e.status & 0x0f);
  } else if (synth_) {
    synth_->Send(e.status, e.data1, e.data2);
  }
}

void TMidiSequencer::RenderSynth(int32_t* acc, uint32_t frames) {
  if (synth_ && frames) synth_->RenderAdd(acc, frames);
}

void TMidiSequencer::Render(int32_t* acc, uint32_t frames) {
  // done counts the frames already written, at two ints per frame in acc.
  uint32_t done = 0;
  while (done < frames) {
    if (!playing_) {
      // A song that played to its end lets its last notes die away.
      if (finished_ && synth_ && synth_->Sounding()) RenderSynth(acc + 2 * size_t(done), frames - done);
      return;
    }
    const auto& events = song_->events;
    while (next_ < events.size() && FrameOf(events[next_].micros) <= position_) Dispatch(events[next_++]);
    // Only reached after every event due at the position has been dispatched.
    if (position_ >= end_) {
      // An empty song never loops, or this would never move on.
      if (repeat_ && end_ > 0) {
        // Seek rebuilds the start-of-song state, and the next pass dispatches the events at frame
        // 0.
        Seek(0);
      } else {
        playing_ = false;
        finished_ = true;
      }
      // After finishing, the next pass goes to the !playing_ branch, which renders the dying notes
      // into the rest of the block.
      continue;
    }
    // Every due event has been sent, so the next event lies beyond the position. That makes n at
    // least 1, and the loop always advances.
    uint64_t until = end_;
    if (next_ < events.size()) until = std::min(until, FrameOf(events[next_].micros));
    // For example, with 512 frames wanted and the next event 100 frames ahead, this renders 100
    // frames, dispatches the event, then renders the remaining 412.
    const uint32_t n = uint32_t(std::min<uint64_t>(frames - done, until - position_));
    RenderSynth(acc + 2 * size_t(done), n);
    position_ += n;
    done += n;
  }
}

}  // namespace mira
