/*
 * Holds the program's one film loader and plays an emitter's shared film on each particle. A
 * particle's first step fixes its own origin and priority. Each later step picks the film frame
 * from that particle's age and reports when the age has passed the film's last frame.
 */
#include "components/particle_motion.h"

#include <cmath>

#include "components/effect_math.h"
#include "scene/mira_control.h"

namespace mira {

namespace {

TParticleFilmLoader& Loader() {
  static TParticleFilmLoader loader;
  return loader;
}

}  // namespace

void SetParticleFilmLoader(TParticleFilmLoader loader) { Loader() = std::move(loader); }

std::unique_ptr<TParticleFilm> LoadParticleFilm(const std::string& file) {
  return Loader() ? Loader()(file) : nullptr;
}

bool TMiraMotionParticle::Step(TMiraControl& particle, TParticleFilmStart& start, int32_t age_ms) {
  if (!start.taken) {
    start.taken = true;
    start.x = film_->Relative() ? particle.Left() : 0;
    start.y = film_->Relative() ? particle.Top() : 0;
    start.priority = particle.Priority();
  }
  const int32_t length = film_->Length();
  if (length < 1) return true;
  // Film frames run 60 a second, so age is divided by 1000/60 ms; an age of 100 ms gives frame 6.
  int32_t frame = RoundToInt32((long double)age_ms / 16.666666666666668L);
  const bool ended = frame >= length;
  if (ended) frame = length - 1;
  film_->SetFrame(particle, start.x, start.y, start.priority, frame);
  return ended;
}

}  // namespace mira
