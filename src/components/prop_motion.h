// A non-visual component that moves one numeric property of another component from its value at
// the first update to a target value over a duration, along a straight line or a quarter sine
// (slow start or slow end). The target is held by name and checked every frame, so a freed
// target (or another object that took its memory) ends the motion instead of being written.
#pragma once
#include <string>

#include "scene/mira_object.h"

namespace mira {

enum TMotionType : uint8_t { MT_NORMAL = 0, MT_INC = 1, MT_DEC = 2 };

class TMiraPropMotion : public TMiraComponent {
 public:
  using TMiraComponent::TMiraComponent;
  uint8_t GetCompoType() const override { return LT_PROPMOTION; }

  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;

  // Set by the creation command.
  void SetTargetName(const std::string& name) { target_name_ = name; }
  void SetPropertyIndex(uint8_t index) { property_index_ = index; }
  void SetToValue(long double v) { to_value_ = v; }
  void SetDuration(int32_t ms) { duration_ = ms; }
  void SetMotionType(uint8_t type) { motion_type_ = type; }

  // The value at elapsed ms of a motion of duration ms (finished once elapsed ≥ duration − 1).
  static long double ValueAt(uint8_t type, long double from, long double to, int32_t duration, int32_t elapsed);

  bool Update(int32_t frame_ms) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 private:
  // The bound target when it is still registered under the name it was bound by, else nullptr.
  TMiraObject* LiveTarget() const;

  long double to_value_ = 0;
  int32_t duration_ = 0;
  std::string target_name_;
  const TMiraObject* target_ = nullptr;  // identity only; never used without LiveTarget
  uint8_t property_index_ = 255;
  uint8_t motion_type_ = MT_NORMAL;
  int32_t elapsed_ = 0;
  long double from_value_ = 0;
  bool paused_ = false;
};

}  // namespace mira
