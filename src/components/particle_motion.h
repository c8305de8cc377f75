// A motion film as particles play it: the film is the emitter's, one for all its particles, and
// each particle drives it by its own age. The film reader lives with the film player; it hands
// the emitter its films through the loader set here (without one, ".mmt" sources load nothing
// and the particles move by their law alone).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace mira {

class TMiraControl;

// What a particle needs of a motion film.
class TParticleFilm {
 public:
  virtual ~TParticleFilm() = default;
  // Length in film frames (60 a second).
  virtual int32_t Length() const = 0;
  // True when the film's positions are relative to where it starts.
  virtual bool Relative() const = 0;
  // Shows frame on target (in motion mode: its motion offsets, priority, zoom, alpha …), with
  // the film's origin and base priority those given.
  virtual void SetFrame(TMiraControl& target, int32_t origin_x, int32_t origin_y, int32_t base_priority,
                        int32_t frame) = 0;
};

// Loads a motion film from the game's files; nullptr when it cannot be read.
using TParticleFilmLoader = std::function<std::unique_ptr<TParticleFilm>(const std::string& file)>;
void SetParticleFilmLoader(TParticleFilmLoader loader);
std::unique_ptr<TParticleFilm> LoadParticleFilm(const std::string& file);

// Where a particle's film starts, taken at its first step.
struct TParticleFilmStart {
  bool taken = false;
  int32_t x = 0, y = 0, priority = 0;
};

// The emitter's motion: the film played by each particle's age instead of the frame clock.
class TMiraMotionParticle {
 public:
  explicit TMiraMotionParticle(std::unique_ptr<TParticleFilm> film) : film_(std::move(film)) {}
  // Shows the frame of age_ms on particle; true once the film has passed its end (the particle
  // ends). start is the particle's own: a film shared by many particles must not carry one
  // particle's origin over to the next.
  bool Step(TMiraControl& particle, TParticleFilmStart& start, int32_t age_ms);

 private:
  std::unique_ptr<TParticleFilm> film_;
};

}  // namespace mira
