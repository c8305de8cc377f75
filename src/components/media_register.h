// Makes the non-visual components (timers, sounds, property motions) known to the scene by their kind codes.
#pragma once

namespace mira {

// LT_TIMER, LT_SOUND, LT_PROPMOTION and LT_HTTP. Call once at start-up (and again harmlessly).
void RegisterMediaComponents();

}  // namespace mira
