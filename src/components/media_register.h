// Makes the non-visual time-driven components known to the scene by their kind codes.
#pragma once

namespace mira {

// LT_TIMER and LT_PROPMOTION. Call once at start-up (and again harmlessly).
void RegisterMediaComponents();

}  // namespace mira
