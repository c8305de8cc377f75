// One particle: an image control showing the emitter's frames, moved tick by tick along its
// motion law. Working values are extended reals, as the laws were designed with them.
#include <cmath>
#include <numbers>

#include "components/effect_math.h"
#include "components/particle.h"
#include "scene/mira_base_list.h"

namespace mira {

namespace {

constexpr long double kTwoPi = 2 * std::numbers::pi_v<long double>;

// Names of particles are system names: never saved, never in the way of a script's names.
std::string ParticleName(const TMiraParticle* emitter, int32_t counter) {
  std::string name(1, kSystemNameMark);
  if (emitter) name += emitter->Name();
  return name + kSystemNameMark + std::to_string(counter);
}

}  // namespace

TMiraParticleImages::TMiraParticleImages(TMiraBaseList* scene, TMiraParticle* emitter, int32_t counter)
    : TMiraCustomImages(scene), emitter_(emitter), counter_(counter) {
  StoreName(ParticleName(emitter, counter));
}

TMiraParticleImages::~TMiraParticleImages() {
  DropFrame();
  if (emitter_) emitter_->Forget(this);
}

TMiraImageList* TMiraParticleImages::GetImageList() { return emitter_ ? &emitter_->ImageList() : nullptr; }

int32_t TMiraParticleImages::EmitterWidth() const { return GetParent() ? GetParent()->Width() : 0; }
int32_t TMiraParticleImages::EmitterHeight() const { return GetParent() ? GetParent()->Height() : 0; }

void TMiraParticleImages::MoveTo(int32_t x, int32_t y) {
  if (x != Left() || y != Top()) SetBounds(x, y, Width(), Height());
}

// ---- the laws ------------------------------------------------------------------------------

void TMiraParticleImages::Init() {
  // Rotation and zoom pivot on the particle's centre.
  SetIntProp(PR_OFFSETX, Width() / 2);
  SetIntProp(PR_OFFSETY, Height() / 2);
  switch (PartMotion) {
    case PM_SNOW: InitSnow(); break;
    case PM_STAR: InitStar(); break;
    case PM_FLUFF: InitFluff(); break;
    case PM_TWISTER: InitTwister(); break;
    default: break;
  }
}

void TMiraParticleImages::Step(int32_t n) {
  if (dead_) return;
  age_ = Clamp32(int64_t(age_) + int64_t(n) * EffectTick());
  switch (PartMotion) {
    case PM_SNOW: StepSnow(n); break;
    case PM_STAR: StepStar(n); break;
    case PM_FLUFF: StepFluff(n); break;
    case PM_TWISTER: StepTwister(n); break;
    default: break;
  }
  if (!dead_ && LawEnded()) dead_ = true;
}

bool TMiraParticleImages::LawEnded() {
  if (!GetParent()) return true;
  const int64_t x = GetLocalX(), y = GetLocalY();
  switch (PartMotion) {
    case PM_SNOW: return y >= EmitterHeight();
    case PM_STAR: return w_[5] >= max_radius_;
    case PM_FLUFF:
      if (Params[1] >= 0) return x >= EmitterWidth() || y + Height() < 0;
      return x + Width() < 0 || y + Height() < 0;
    case PM_TWISTER: return y + Height() < 0;
    default: return true;
  }
}

// Falls, swaying from side to side.
void TMiraParticleImages::InitSnow() {
  base_x_ = Left(), base_y_ = Top();
  w_[2] = 0;
  w_[3] = EffectRandomReal() * 0.02L + 0.02L;
  if (Params[0] <= 0) Params[0] = 0.1L;
  if (Params[2] > Params[1]) w_[2] = EffectRandomReal() * (Params[2] - Params[1]);
}

void TMiraParticleImages::StepSnow(int32_t n) {
  w_[4] += n * w_[3];
  const int32_t x = Clamp32(int64_t(RoundToInt32(std::sin(double(w_[4])) * (Params[1] + w_[2]))) + base_x_);
  int32_t y = Top();
  w_[1] += n * Params[0];
  if (w_[1] >= 1) {
    const int32_t whole = TruncToInt32(w_[1]);
    y = Clamp32(int64_t(y) + whole);
    w_[1] -= whole;
  }
  MoveTo(x, y);
}

// Flies out from where it was born, growing its radius by Param2 each tick.
void TMiraParticleImages::InitStar() {
  base_x_ = Left(), base_y_ = Top();
  w_[4] = EffectRandomReal() * kTwoPi;
  w_[5] = Params[0] + 0.1L;
  MoveTo(Clamp32(int64_t(RoundToInt32(w_[5] * std::cos(w_[4]))) + base_x_),
         Clamp32(int64_t(RoundToInt32(w_[5] * std::sin(w_[4]))) + base_y_));
  // It is gone once past the emitter's corner farthest from its birthplace.
  const long double cx = base_x_ >= EmitterWidth() * 0.5L ? 0 : EmitterWidth();
  const long double cy = base_y_ >= EmitterHeight() * 0.5L ? 0 : EmitterHeight();
  max_radius_ = std::hypot(cx - base_x_, cy - base_y_);
  Params[2] = EffectRandomReal() * Params[2] * 0.3L + Params[2] * 0.7L;
}

void TMiraParticleImages::StepStar(int32_t n) {
  if (n > 1) w_[5] *= std::pow(Params[1], (long double)(n - 1));
  if (!(std::fabs(w_[5]) <= 2147483647.0L)) {  // NaN included
    dead_ = true;
    return;
  }
  const double angle = double(w_[4]);
  MoveTo(Clamp32(int64_t(RoundToInt32(std::cos(angle) * w_[5])) + base_x_),
         Clamp32(int64_t(RoundToInt32(std::sin(angle) * w_[5])) + base_y_));
  w_[5] *= Params[1];
  // The direction turns for as long as the particle lives: kept within one turn, its sine and
  // cosine stay cheap to work out.
  w_[4] = std::fmod(w_[4] + Params[2], kTwoPi);
}

// Rises along a parabola, drifting sideways.
void TMiraParticleImages::InitFluff() {
  Params[1] = Params[1] + (Params[2] - Params[1]) * EffectRandomReal();
  w_[0] = Left();
  base_y_ = Top();
}

void TMiraParticleImages::StepFluff(int32_t n) {
  w_[0] += n * Params[1];
  w_[1] += n;
  MoveTo(TruncToInt32(w_[0]), Clamp32(int64_t(base_y_) - TruncToInt32(Params[0] * w_[1] * w_[1])));
}

// Climbs in a spiral, larger and in front on the near side of the turn.
void TMiraParticleImages::InitTwister() {
  base_x_ = Left();
  w_[1] = Top();
  w_[2] = EffectRandomReal() * (Params[1] * 0.5L * 0.05L) + Params[1] * 0.5L * 0.95L;
  w_[5] = EffectRandomReal() * (Params[2] * 0.5L) + Params[2] * 0.5L;
}

void TMiraParticleImages::StepTwister(int32_t n) {
  w_[4] += n * w_[5];
  if (w_[4] > kTwoPi) w_[4] -= kTwoPi;
  const long double g = std::fabs(std::cos(double(w_[4] * 0.5L))) * 0.5L + 0.5L;
  const int32_t zoom = RoundToInt32(g * 256);
  SetIntProp(PR_ZOOMX, zoom);
  SetIntProp(PR_ZOOMY, zoom);
  w_[1] -= Params[0];
  MoveTo(Clamp32(int64_t(TruncToInt32(g * std::sin(double(w_[4])) * w_[2])) + base_x_), TruncToInt32(w_[1]));
  const int32_t priority = RoundToInt32((g - 0.5L) / 0.5L * 2000 - 1000);
  if (priority != Priority() || MotionPriority() != 0) {
    StorePriority(priority);
    Invalidate();
    if (emitter_) emitter_->order_changed_ = true;
  }
}

// ---- properties and update -----------------------------------------------------------------

int32_t TMiraParticleImages::GetIntProp(int32_t index) const {
  if (index == PR_PARTMOTION) return PartMotion;
  return TMiraCustomImages::GetIntProp(index);
}

void TMiraParticleImages::SetIntProp(int32_t index, int32_t value) {
  if (index == PR_PARTMOTION) PartMotion = uint8_t(value);
  else TMiraCustomImages::SetIntProp(index, value);
}

bool TMiraParticleImages::GetFlagProp(int32_t index) const {
  if (index == PR_REPEAT) return true;
  return TMiraCustomImages::GetFlagProp(index);
}

long double TMiraParticleImages::GetRealProp(int32_t index) const {
  const int slot = ParticleParamSlot(index);
  return slot >= 0 ? Params[size_t(slot)] : TMiraCustomImages::GetRealProp(index);
}

void TMiraParticleImages::SetRealProp(int32_t index, long double value) {
  const int slot = ParticleParamSlot(index);
  if (slot >= 0) Params[size_t(slot)] = value;
  else TMiraCustomImages::SetRealProp(index, value);
}

bool TMiraParticleImages::Update(int32_t frame_ms) {
  if (dead_) return true;
  if (emitter_ && emitter_->Motion()) return emitter_->Motion()->Step(*this, film_start_, age_);
  return TMiraCustomImages::Update(frame_ms);
}

}  // namespace mira
