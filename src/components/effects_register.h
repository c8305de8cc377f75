// Makes the effect components known to the scene by their kind codes (LT_PARTICLE, LT_FIRE,
// LT_WAVE), so that creation commands, saved scenes and films can make them.
#pragma once

namespace mira {

// Call once at start-up (and again harmlessly).
void RegisterEffectComponents();

}  // namespace mira
