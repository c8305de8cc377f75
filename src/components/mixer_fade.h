// Volume fades of a media item, timed by the running clock so that their length does not depend
// on the frame rate. A non-MIDI fade runs over half the range (a fade-in from silence starts at
// -5000), a MIDI fade over the whole range. Arithmetic is 64-bit, so long fades do not overflow.
#pragma once
#include <cstdint>

namespace mira {

class TDMediaItem;

class TMiraMixer {
 public:
  TMiraMixer(TDMediaItem& item, int32_t to_volume, int32_t duration)
      : item_(item), to_volume_(to_volume), duration_(duration) {}
  virtual ~TMiraMixer() = default;
  // One step a frame; true when the fade has finished.
  virtual bool Step() { return false; }
  // The volume t ms into the fade.
  int32_t VolumeAt(uint32_t t) const;

 protected:
  uint32_t Elapsed() const;

  uint32_t start_time_ = 0;
  int32_t from_volume_ = 0;
  TDMediaItem& item_;
  int32_t to_volume_;
  int32_t duration_;
  bool started_ = false;
};

// Starts the item from silence and raises it to the target.
class TMiraMixerFadein final : public TMiraMixer {
 public:
  using TMiraMixer::TMiraMixer;
  bool Step() override;
};

// Lowers the item from its current volume towards silence; the owner releases it afterwards.
class TMiraMixerFadeout final : public TMiraMixer {
 public:
  TMiraMixerFadeout(TDMediaItem& item, int32_t duration) : TMiraMixer(item, -10000, duration) {}
  bool Step() override;
};

}  // namespace mira
