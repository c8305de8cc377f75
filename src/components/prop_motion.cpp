/*
 * Runs a property motion frame by frame. The first Update finds the target by name, reads its
 * property as the start value and binds the target by address. Each later Update first checks that
 * the binding still holds, writes ValueAt for the current elapsed time, and then advances the
 * clock. Update returns true when the motion is over or cannot run, for example with no target, a
 * bad property index, or the motion itself as the target. The record keeps the timing and values
 * but not the binding.
 */
#include "components/prop_motion.h"

#include <cmath>
#include <numbers>

#include "data/encodings.h"
#include "data/stream.h"
#include "expr/param.h"
#include "scene/mira_base_list.h"
#include "scene/property_access.h"

namespace mira {

bool TMiraPropMotion::GetFlagProp(int32_t index) const {
  return index == PR_PAUSED ? paused_ : TMiraComponent::GetFlagProp(index);
}

void TMiraPropMotion::SetFlagProp(int32_t index, bool value) {
  if (index == PR_PAUSED) paused_ = value;
  else TMiraComponent::SetFlagProp(index, value);
}

long double TMiraPropMotion::ValueAt(uint8_t type, long double from, long double to, int32_t duration,
                                     int32_t elapsed) {
  // With from 0, to 10, duration 100 and elapsed 50, MT_NORMAL gives 5, MT_DEC gives about 7.07
  // and MT_INC gives about 3.04.
  if (elapsed == 0) return from;
  // The check is done in 64 bits so that subtracting one from any duration cannot overflow. With
  // duration 0 or 1, every positive elapsed lands here.
  if (int64_t(elapsed) >= int64_t(duration) - 1) return to;
  const long double d = to - from, D = duration, e = elapsed;
  const long double quarter = std::numbers::pi_v<long double> / 2;
  switch (type) {
    case MT_INC: return to - std::sin((D - e - 1) * quarter / D) * d;
    case MT_DEC: return from + std::sin(e * quarter / D) * d;
    default: return from + d * e / D;
  }
}

TMiraObject* TMiraPropMotion::LiveTarget() const {
  if (!Owner() || target_name_.empty()) return nullptr;
  TMiraObject* found = Owner()->FindObject(target_name_);
  // A name that now finds no object, or a different object, gives null.
  return found == target_ ? found : nullptr;
}

bool TMiraPropMotion::Update(int32_t frame_ms) {
  if (paused_) return false;
  TMiraObject* target = nullptr;
  if (target_) {
    target = LiveTarget();
    if (!target) return true;  // the target went away (or was renamed) while the motion ran
  } else {
    if (!Owner() || target_name_.empty() || property_index_ >= kPropCount) return true;
    target = Owner()->FindObject(target_name_);
    if (!target || target == this) return true;
    target_ = target;
    TParamFloat value;
    GetProperty(value, *target, property_index_);
    from_value_ = value.AsFloat();
  }
  // The finished flag is taken before elapsed_ grows, so the frame that reports the end has
  // already written the to value. With duration 100, that is the update that sees elapsed 99 or
  // more.
  const bool finished = int64_t(elapsed_) >= int64_t(duration_) - 1;
  TParamFloat carrier;
  carrier.SetFloat(ValueAt(motion_type_, from_value_, to_value_, duration_, elapsed_));
  SetProperty(*target, property_index_, carrier);
  // Saturates rather than wrapping in a motion that runs for weeks.
  elapsed_ = int32_t(std::min<int64_t>(int64_t(elapsed_) + std::max(frame_ms, 0), INT32_MAX));
  return finished;
}

void TMiraPropMotion::SaveToStream(TStream& s) const {
  TMiraComponent::SaveToStream(s);
  // Before the first update target_ is null, so the name is saved empty then as well as for a lost
  // target.
  StreamWriteStr(s, target_ && LiveTarget() ? target_name_ : std::string());
  StreamWriteInt(s, property_index_);
  StreamWriteExtended(s, to_value_);
  StreamWriteInt(s, duration_);
  StreamWriteInt(s, motion_type_);
  StreamWriteExtended(s, from_value_);
  StreamWriteInt(s, elapsed_);
  StreamWriteBool(s, paused_);
}

void TMiraPropMotion::LoadFromStream(TStream& s, int32_t version) {
  TMiraComponent::LoadFromStream(s, version);
  target_name_ = StreamReadStr(s);
  target_ = nullptr;  // looked up again, and its value read again, at the next update
  property_index_ = uint8_t(StreamReadInt(s));
  to_value_ = StreamReadExtended(s);
  duration_ = StreamReadInt(s);
  motion_type_ = uint8_t(StreamReadInt(s));
  from_value_ = StreamReadExtended(s);
  elapsed_ = StreamReadInt(s);
  // Records before version 126 carry no paused flag, so the current value stays.
  if (version >= 126) paused_ = StreamReadBool(s);
}

}  // namespace mira
