// The particle emitter (TMiraParticle) and its particles (TMiraParticleImages): the emitter
// creates brief image controls as its children at positions its expressions (or a film's
// random ranges) give, and moves each along one of four motion laws or a motion film.
//
// The scene owns every particle (it updates and frees them like any control); the emitter only
// lists them, and a particle leaves that list when it is freed, whoever frees it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "components/custom_images.h"
#include "components/image_list.h"
#include "components/particle_motion.h"

namespace mira {

class TMiraParser;
class TMiraParticle;

enum : uint8_t { PM_NONE = 0, PM_SNOW = 1, PM_STAR = 2, PM_FLUFF = 3, PM_TWISTER = 4 };

// PR_PARAM1..3: slots 0..2 of the real parameters; -1 for other properties.
inline int ParticleParamSlot(int32_t index) {
  return index == PR_PARAM1 ? 0 : index == PR_PARAM2 ? 1 : index == PR_PARAM3 ? 2 : -1;
}

// Where and how often a film's particle track makes particles; replaces the expressions.
struct TMiraParticleParam {
  int32_t BaseX = 0, BaseY = 0, RangeX = 0, RangeY = 0, IntervalBase = 0, IntervalRange = 0;
};

class TMiraParticleImages : public TMiraCustomImages {
 public:
  TMiraParticleImages(TMiraBaseList* scene, TMiraParticle* emitter, int32_t counter);
  ~TMiraParticleImages() override;
  bool NeedsAutoName() const override { return false; }
  TMiraImageList* GetImageList() override;

  // The law's start, then n ticks of it.
  void Init();
  void Step(int32_t n);
  bool Dead() const { return dead_; }
  void Kill() { dead_ = true; }
  int32_t Age() const { return age_; }
  int32_t Counter() const { return counter_; }
  // The emitter goes first: the particle no longer belongs to a list.
  void Orphan() { emitter_ = nullptr; }

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  long double GetRealProp(int32_t index) const override;
  void SetRealProp(int32_t index, long double value) override;
  bool Update(int32_t frame_ms) override;

  std::array<long double, 3> Params{};
  uint8_t PartMotion = PM_NONE;

 protected:
  bool Repeats() const override { return true; }

 private:
  void InitSnow();
  void InitStar();
  void InitFluff();
  void InitTwister();
  void StepSnow(int32_t n);
  void StepStar(int32_t n);
  void StepFluff(int32_t n);
  void StepTwister(int32_t n);
  bool LawEnded();
  void MoveTo(int32_t x, int32_t y);
  int32_t EmitterWidth() const;
  int32_t EmitterHeight() const;

  TMiraParticle* emitter_;
  int32_t counter_;
  std::array<long double, 6> w_{};
  int32_t base_x_ = 0, base_y_ = 0;
  int32_t age_ = 0;
  long double max_radius_ = 0;
  bool dead_ = false;
  TParticleFilmStart film_start_;
};

class TMiraParticle : public TMiraControl {
 public:
  // More particles than this at once are not kept: the oldest makes room for a new one, so a
  // law that never ends its particles cannot pile them up.
  static constexpr size_t kMaxLiveParticles = 4096;
  // The longest pre-roll simulated when emission starts.
  static constexpr int32_t kMaxPreRollMs = 60000;

  explicit TMiraParticle(TMiraBaseList* scene);
  ~TMiraParticle() override;
  uint8_t GetCompoType() const override { return LT_PARTICLE; }

  // The expressions of the creating command (PR_APPEARX, PR_APPEARY, PR_DELAY), owned.
  void SetExpressions(std::unique_ptr<TMiraParser> x, std::unique_ptr<TMiraParser> y,
                      std::unique_ptr<TMiraParser> interval);
  // A film's particle track: made when missing, then filled by the track.
  TMiraParticleParam& FilmParams();
  bool HasFilmParams() const { return film_params_ != nullptr; }

  void SetSource(const std::string& s);
  void SetPartMotion(uint8_t m);
  TMiraImageList& ImageList() { return image_list_; }
  TMiraMotionParticle* Motion() const { return motion_.get(); }
  const std::vector<TMiraParticleImages*>& Particles() const { return particles_; }
  int32_t State() const { return state_; }
  int32_t Alpha() const { return alpha_; }

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  long double GetRealProp(int32_t index) const override;
  void SetRealProp(int32_t index, long double value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;
  bool Update(int32_t frame_ms) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 private:
  friend class TMiraParticleImages;
  void Emit(int32_t n, bool emitting);
  void Birth(int32_t x, int32_t y, int64_t left);
  int32_t NextInterval(int32_t& x, int32_t& y);
  void FreeParticles();
  void Forget(TMiraParticleImages* p);
  // Particles re-sort among the emitter's children once per update, not once per change.
  void SortIfNeeded();
  int32_t TakeCounter();

  int32_t state_ = 0;
  std::unique_ptr<TMiraParser> x_expr_, y_expr_, interval_expr_;
  std::unique_ptr<TMiraParticleParam> film_params_;
  std::string source_;
  TMiraImageList image_list_{this};
  std::vector<TMiraParticleImages*> particles_;  // oldest first; not owned
  uint8_t part_motion_ = PM_SNOW;
  std::array<long double, 3> params_{};
  int32_t alpha_ = 255;
  int64_t budget_ = 0;
  int32_t remainder_ = 0;
  int32_t pre_roll_ = 0;
  std::string on_idle_;
  bool paused_ = false;
  int32_t duration_ = 0;
  std::unique_ptr<TMiraMotionParticle> motion_;
  bool order_changed_ = false;
  // The particles' name counters: the next unused one, and those given back.
  int32_t next_counter_ = 0;
  std::priority_queue<int32_t, std::vector<int32_t>, std::greater<int32_t>> free_counters_;
};

}  // namespace mira
