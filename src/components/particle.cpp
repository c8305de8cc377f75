// The particle emitter: when and where particles are born, the ticks it steps them by, its
// properties and its saved record.
#include "components/particle.h"

#include <algorithm>
#include <string_view>

#include "common/cp932.h"
#include "components/component_context.h"
#include "components/effect_math.h"
#include "data/encodings.h"
#include "data/stream.h"
#include "expr/mira_parser.h"
#include "expr/param.h"
#include "expr/sys_func_man.h"
#include "scene/mira_base_list.h"

namespace mira {

namespace {

// Only the file's suffix is lowered, so ext must be given in lower case.
bool HasExtension(std::string_view file, std::string_view ext) {
  return file.size() >= ext.size() && LowerCase(file.substr(file.size() - ext.size())) == ext;
}

// The integer an expression yields; false when it yields none (or there is none).
bool ExprInt(TMiraParser* e, int32_t& out) {
  // out is left untouched when there is no expression, no system functions or no result, so
  // callers can preset a default.
  TSysFuncMan* sys = ComponentSysFuncs();
  if (!e || !sys) return false;
  e->Evaluate(*sys);
  const TCustomParam* r = e->Result();
  if (!r) return false;
  out = r->AsInt();
  return true;
}

// A missing expression is saved as an empty parser, so every record holds all three. ReadExpr
// turns an empty one back into null.
void WriteExpr(TStream& s, const std::unique_ptr<TMiraParser>& e) {
  if (e) e->SaveToStream(s);
  else TMiraParser().SaveToStream(s);
}

std::unique_ptr<TMiraParser> ReadExpr(TStream& s) {
  auto e = std::make_unique<TMiraParser>();
  e->LoadFromStream(s);
  if (e->Count() == 0) e.reset();
  return e;
}

}  // namespace

TMiraParticle::TMiraParticle(TMiraBaseList* scene) : TMiraControl(scene) {}

TMiraParticle::~TMiraParticle() { FreeParticles(); }

void TMiraParticle::SetExpressions(std::unique_ptr<TMiraParser> x, std::unique_ptr<TMiraParser> y,
                                   std::unique_ptr<TMiraParser> interval) {
  x_expr_ = std::move(x), y_expr_ = std::move(y), interval_expr_ = std::move(interval);
}

TMiraParticleParam& TMiraParticle::FilmParams() {
  if (!film_params_) film_params_ = std::make_unique<TMiraParticleParam>();
  return *film_params_;
}

// Deleting from the back lets each particle remove itself from the list. The loop ends only
// through that removal.
void TMiraParticle::FreeParticles() {
  // Each particle leaves the list as it is freed.
  while (!particles_.empty()) delete particles_.back();
}

// A pointer not in the list is ignored. A removed particle's counter is kept for reuse by
// TakeCounter.
void TMiraParticle::Forget(TMiraParticleImages* p) {
  auto it = std::find(particles_.begin(), particles_.end(), p);
  if (it == particles_.end()) return;
  particles_.erase(it);
  free_counters_.push(p->Counter());
}

// Reuses a released counter when there is one, otherwise issues the next new one.
int32_t TMiraParticle::TakeCounter() {
  if (free_counters_.empty()) return next_counter_++;
  const int32_t c = free_counters_.top();
  free_counters_.pop();
  return c;
}

// Sorts only after births have set the flag, and only when DrawsBefore finds the children out of
// order.
void TMiraParticle::SortIfNeeded() {
  if (!order_changed_) return;
  order_changed_ = false;
  if (!std::is_sorted(Children().begin(), Children().end(), DrawsBefore)) SortChildren();
}

// Setting the same source does nothing. A new one drops all particles, images and motion and sets
// state_ back to 0, so the next Update pre-rolls again. Extensions other than .rim and .mmt leave
// the emitter without images or motion.
void TMiraParticle::SetSource(const std::string& s) {
  if (s == source_) return;
  source_ = s;
  FreeParticles();
  image_list_.Clear();
  motion_.reset();
  state_ = 0;
  if (HasExtension(s, ".rim")) {
    image_list_.Load(s, false, false);
  } else if (HasExtension(s, ".mmt")) {
    if (auto film = LoadParticleFilm(s)) motion_ = std::make_unique<TMiraMotionParticle>(std::move(film));
  }
}

void TMiraParticle::SetPartMotion(uint8_t m) {
  if (m == part_motion_) return;
  part_motion_ = m;
  state_ = 0;
}

// ---- emission ------------------------------------------------------------------------------

bool TMiraParticle::Update(int32_t frame_ms) {
  if (TMiraControl::Update(frame_ms)) return true;
  if (AniPaused()) return false;
  const int32_t tick = EffectTick();
  // State 0 pre-rolls. If a tick were 16 ms, a pre-roll of 1000 ms would emit 62 ticks at once and
  // carry the remaining 8 ms into the next update.
  if (state_ == 0) {
    state_ = 1;
    const int32_t pre_roll = std::clamp(pre_roll_, 0, kMaxPreRollMs);
    remainder_ = pre_roll % tick;
    budget_ = 0;
    Emit(pre_roll / tick, true);
    return false;
  }
  // State 2 means the duration has run out. The emitter reports done once its last particle is
  // gone.
  if (state_ == 2 && particles_.empty()) return true;
  // Time is carried between frames, and a negative frame time counts as 0. With a 16 ms tick, 8 ms
  // carried plus a 20 ms frame gives 1 tick and 12 ms carried.
  const int64_t elapsed = int64_t(remainder_) + std::max(frame_ms, 0);
  remainder_ = int32_t(elapsed % tick);
  Emit(Clamp32(elapsed / tick), state_ == 1);
  // A duration of zero or less never stops emission. A positive one counts down only while
  // emitting.
  if (state_ == 1 && duration_ > 0) {
    duration_ = Clamp32(int64_t(duration_) - frame_ms);
    if (duration_ <= 0) state_ = 2;
  }
  return false;
}

void TMiraParticle::Emit(int32_t n, bool emitting) {
  const int32_t tick = EffectTick();
  // With a 16 ms tick, n=2 and a budget of 0, the budget drops to -32. Intervals of 10 then give
  // four births (-22, -12, -2, 8), which get left values of 22, 12, 2 and -8.
  if (emitting) budget_ -= int64_t(n) * tick;
  if (n > 0)
    for (size_t i = particles_.size(); i-- > 0;) particles_[i]->Step(n);
  // With PM_NONE nothing is born, but existing particles still step.
  if (emitting && part_motion_ != PM_NONE) {
    int64_t left = int64_t(n) * tick;
    size_t births = 0;
    while (budget_ <= 0) {
      int32_t x = 0, y = 0;
      const int32_t interval = NextInterval(x, y);
      budget_ += interval;
      left -= interval;
      // A backlog larger than the particles that can live at once is dropped.
      if (births++ == kMaxLiveParticles) {
        budget_ = interval;
        break;
      }
      Birth(x, y, left);
    }
  }
  SortIfNeeded();
}

int32_t TMiraParticle::NextInterval(int32_t& x, int32_t& y) {
  // Film parameters take a random value within a range plus a base for each of x, y and the
  // interval. Results are clamped to 32 bits, and the interval is at least 2.
  if (film_params_) {
    const TMiraParticleParam& f = *film_params_;
    x = Clamp32(int64_t(EffectRandom(f.RangeX)) + f.BaseX);
    y = Clamp32(int64_t(EffectRandom(f.RangeY)) + f.BaseY);
    return int32_t(std::clamp<int64_t>(int64_t(EffectRandom(f.IntervalRange)) + f.IntervalBase, 2, INT32_MAX));
  }
  int32_t interval = EffectTick();
  // Without an interval expression or a result from it, the interval stays one tick.
  ExprInt(interval_expr_.get(), interval);
  if (!ExprInt(x_expr_.get(), x)) x = 0;
  if (!ExprInt(y_expr_.get(), y)) y = 0;
  // An interval of at least 2 ms makes each birth raise the budget, so the birth loop always ends.
  return std::max(interval, 2);
}

void TMiraParticle::Birth(int32_t x, int32_t y, int64_t left) {
  TMiraBaseList* scene = Owner();
  // Without an owning scene no particle is born, but the budget has already been charged.
  if (!scene) return;
  // At the limit the oldest particle makes room.
  if (particles_.size() >= kMaxLiveParticles) delete particles_.front();
  auto* p = scene->New<TMiraParticleImages>(this, TakeCounter());
  particles_.push_back(p);
  p->SetIntProp(PR_IGNOREMOUSE, IM_ALL);
  p->PartMotion = part_motion_;
  p->AttachTo(this, false);
  order_changed_ = true;
  p->SetIntProp(PR_LEFT, x);
  p->SetIntProp(PR_TOP, y);
  p->SetIntProp(PR_ALPHA, alpha_);
  p->Params = params_;
  // Image index 0 is set only when the image list holds images.
  if (image_list_.Count() > 0) p->SetIntProp(PR_INDEX, 0);
  p->Init();
  // Particles born during one update are spread over it.
  if (left > 0) p->Step(Clamp32(left / EffectTick()));
}

// ---- properties ----------------------------------------------------------------------------

int32_t TMiraParticle::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_PARTMOTION: return part_motion_;
    case PR_ALPHA: return alpha_;
    // PR_INDEX reads and writes the pre-roll in ms.
    case PR_INDEX: return pre_roll_;
    case PR_DURATION: return duration_;
    default: return TMiraControl::GetIntProp(index);
  }
}

void TMiraParticle::SetIntProp(int32_t index, int32_t value) {
  switch (index) {
    case PR_PARTMOTION: SetPartMotion(uint8_t(value)); break;
    case PR_ALPHA: ChangeVisual(alpha_, value); break;
    case PR_INDEX: pre_roll_ = value; break;
    case PR_DURATION: duration_ = value; break;
    default: TMiraControl::SetIntProp(index, value);
  }
}

bool TMiraParticle::GetFlagProp(int32_t index) const {
  if (index == PR_PAUSED) return paused_;
  return TMiraControl::GetFlagProp(index);
}

void TMiraParticle::SetFlagProp(int32_t index, bool value) {
  if (index == PR_PAUSED) paused_ = value;
  else TMiraControl::SetFlagProp(index, value);
}

long double TMiraParticle::GetRealProp(int32_t index) const {
  // Real properties that map to a parameter slot go to params_. A negative slot falls through to
  // the base control.
  const int slot = ParticleParamSlot(index);
  return slot >= 0 ? params_[size_t(slot)] : TMiraControl::GetRealProp(index);
}

void TMiraParticle::SetRealProp(int32_t index, long double value) {
  const int slot = ParticleParamSlot(index);
  if (slot >= 0) params_[size_t(slot)] = value;
  else TMiraControl::SetRealProp(index, value);
}

std::string TMiraParticle::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_SOURCE: return source_;
    case PR_ONIDLE: return on_idle_;
    default: return TMiraControl::GetStrProp(index);
  }
}

void TMiraParticle::SetStrProp(int32_t index, const std::string& value) {
  switch (index) {
    case PR_SOURCE: SetSource(value); break;
    case PR_ONIDLE: on_idle_ = value; break;
    default: TMiraControl::SetStrProp(index, value);
  }
}

// ---- record --------------------------------------------------------------------------------

// The particles themselves are not saved: a loaded emitter starts again with its pre-roll.
void TMiraParticle::SaveToStream(TStream& s) const {
  TMiraControl::SaveToStream(s);
  WriteExpr(s, x_expr_);
  WriteExpr(s, y_expr_);
  WriteExpr(s, interval_expr_);
  StreamWriteStr(s, source_);
  // The motion kind is written as one raw byte. LoadFromStream reads it back at 706 in the same
  // order.
  s.Write(&part_motion_, 1);
  for (long double p : params_) StreamWriteExtended(s, p);
  StreamWriteInt(s, alpha_);
  StreamWriteInt(s, pre_roll_);
  StreamWriteStr(s, on_idle_);
  StreamWriteBool(s, paused_);
  StreamWriteInt(s, duration_);
}

void TMiraParticle::LoadFromStream(TStream& s, int32_t version) {
  TMiraControl::LoadFromStream(s, version);
  x_expr_ = ReadExpr(s);
  y_expr_ = ReadExpr(s);
  interval_expr_ = ReadExpr(s);
  const std::string source = StreamReadStr(s);
  uint8_t motion = 0;
  s.Read(&motion, 1);
  part_motion_ = motion;
  for (long double& p : params_) p = StreamReadExtended(s);
  alpha_ = StreamReadInt(s);
  // Records of version 103 or lower lack these four fields, so they keep their current values.
  if (version > 103) {
    pre_roll_ = StreamReadInt(s);
    on_idle_ = StreamReadStr(s);
    paused_ = StreamReadBool(s);
    duration_ = StreamReadInt(s);
  }
  // Clearing source_ makes SetSource load the source even when the name is unchanged.
  source_.clear();
  SetSource(source);
  // Needed when the loaded source is empty: SetSource("") returns before resetting state_, because
  // source_ is already empty.
  state_ = 0;
}

}  // namespace mira
