/*
 * Drives volume fades of a media item. The first Step call only records the start time and the
 * starting volume. Each later call turns the elapsed time into a volume through VolumeAt, until
 * the duration has passed.
 */
#include "components/mixer_fade.h"

#include "components/running_clock.h"
#include "media/media_item.h"

namespace mira {

uint32_t TMiraMixer::Elapsed() const { return RunningClock() - start_time_; }

int32_t TMiraMixer::VolumeAt(uint32_t t) const {
  // A duration of zero or less goes straight to the target.
  if (duration_ <= 0 || int64_t(t) >= int64_t(duration_)) return to_volume_;
  int64_t span = int64_t(to_volume_) - from_volume_;
  const bool midi = item_.IsMidi();
  // For a non-MIDI fade from -10000 to 0 over 1000 ms, span is 5000. At t=0 the volume is
  // -10000+0+5000=-5000, and at t=500 it is -2500. A fade down from 0 gets no midpoint added and
  // reaches -2500 at t=500.
  if (!midi) span /= 2;  // rounds towards zero
  int64_t v = from_volume_ + int64_t(t) * span / duration_;
  if (!midi && from_volume_ <= to_volume_) v += span;  // starts at the midpoint
  return int32_t(v);
}

bool TMiraMixerFadein::Step() {
  if (!started_) {
    // The item starts playing at -10000, so it begins silent.
    item_.SetVol(-10000);
    item_.Play();
    from_volume_ = -10000;
    start_time_ = RunningClock();
    started_ = true;
    return false;
  }
  const uint32_t t = Elapsed();
  if (int64_t(t) < int64_t(duration_)) {
    item_.SetVol(VolumeAt(t));
    return false;
  }
  // The last step sets the exact target.
  item_.SetVol(to_volume_);
  return true;
}

bool TMiraMixerFadeout::Step() {
  if (!started_) {
    from_volume_ = item_.GetVol();
    to_volume_ = -10000;
    start_time_ = RunningClock();
    started_ = true;
    return false;
  }
  const uint32_t t = Elapsed();
  // Once the duration has passed, no volume is set, so the item keeps the last one it was given.
  if (int64_t(t) >= int64_t(duration_)) return true;
  item_.SetVol(VolumeAt(t));
  return false;
}

}  // namespace mira
