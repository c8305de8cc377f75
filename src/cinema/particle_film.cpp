#include "cinema/particle_film.h"

#include "cinema/film_manager.h"
#include "scene/mira_control.h"

namespace mira {

namespace {

// The film in motion mode, its target changed to the particle being shown: the tracks hold no
// components in that mode, so one manager serves every particle of the emitter.
class TFilmParticleFilm : public TParticleFilm {
 public:
  bool Load(const std::string& file) { return film_.LoadFromFile(file) && film_.Length() > 0; }
  int32_t Length() const override { return film_.Length(); }
  bool Relative() const override { return film_.Relative(); }
  void SetFrame(TMiraControl& target, int32_t origin_x, int32_t origin_y, int32_t base_priority,
                int32_t frame) override {
    film_.SetTargetScene(target.Owner());
    film_.SetMotionTarget(&target);
    film_.SetOrigin({origin_x, origin_y});
    film_.SetBasePriority(base_priority);
    film_.SetFrame(frame);
    film_.SetMotionTarget(nullptr);  // never kept past the call: the particle may go next frame
  }

 private:
  TFilmManager film_;
};

}  // namespace

std::unique_ptr<TParticleFilm> LoadParticleMotionFilm(const std::string& file) {
  auto film = std::make_unique<TFilmParticleFilm>();
  if (!film->Load(file)) return nullptr;
  return film;
}

}  // namespace mira
