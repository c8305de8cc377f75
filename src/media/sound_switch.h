// The scene's sound switch ("@SoundON") as the sound managers see it: switched off, every item
// that plays is paused and items asked to play wait; switched on, they go on.
#pragma once

namespace mira {

// The Windows Media, Ogg, CD and MIDI managers in that order, those that exist.
void SetSoundManagersEnabled(bool on);

}  // namespace mira
