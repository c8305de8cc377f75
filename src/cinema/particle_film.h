// Motion films as particle emitters play them: one film read once for the emitter, shown on each
// particle at the frame of that particle's age.
#pragma once
#include <memory>
#include <string>

#include "components/particle_motion.h"

namespace mira {

std::unique_ptr<TParticleFilm> LoadParticleMotionFilm(const std::string& file);

}  // namespace mira
