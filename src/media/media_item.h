// An open sound or video as the scene's components see it, whichever engine plays it. Volumes
// are hundredths of a decibel (-10000 silence .. 0), pans -10000 (left) .. 10000 (right), times
// milliseconds. The base answers 0 or false and does nothing.
#pragma once
#include <cstdint>

namespace mira {

class TDMediaItem {
 public:
  virtual ~TDMediaItem() = default;
  virtual bool GetAutoRepeat() { return false; }
  virtual void SetAutoRepeat(bool) {}
  virtual int32_t GetPan() { return 0; }
  virtual void SetPan(int32_t) {}
  virtual int32_t GetVol() { return 0; }
  virtual void SetVol(int32_t) {}
  virtual int32_t GetPosition() { return 0; }
  virtual void SetPosition(int32_t) {}
  virtual int32_t GetLen() { return 0; }
  virtual bool IsPlaying() { return false; }
  virtual bool IsPaused() { return false; }
  // True once when the item has played to its end.
  virtual bool IsEnd() { return false; }
  virtual void Play() {}
  virtual void Pause() {}
  // MIDI items map volumes and fades over the whole range.
  virtual bool IsMidi() const { return false; }
};

}  // namespace mira
