// A bar that shows a value and moves towards it: an increase grows the bar at the speed Delay
// gives (the whole range in Delay ms); a decrease shows the new value at once and leaves a lag
// segment that stays Duration ms and then shrinks at the same speed.
#pragma once
#include <string>

#include "scene/mira_control.h"

namespace mira {

class TRimeItem;

class TMiraGauge : public TMiraControl {
 public:
  using TMiraControl::TMiraControl;
  ~TMiraGauge() override;
  uint8_t GetCompoType() const override { return LT_GAUGE; }

  int32_t ClampedValue() const;
  int32_t DisplayValue() const { return display_value_; }
  int32_t Lag() const { return lag_; }

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;

  void Draw() override;
  bool Update(int32_t frame_ms) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 private:
  enum : int32_t { kIdle = 0, kLagShrinking = 100, kBarGrowing = 200 };
  int64_t Range() const { return int64_t(max_) - min_; }
  void SetValue(int32_t v);
  void SetSource(const std::string& name);
  void Resize();
  void Finish();

  std::string source_;
  int32_t min_ = 0, max_ = 0, value_ = 0;
  int32_t alpha_ = 0;
  bool paused_ = false;  // kept and saved; the animation runs regardless
  uint8_t orientation_ = 0;
  int32_t delay_ = 0, duration_ = 0;
  TRimeItem* item_ = nullptr;
  int32_t bar_w_ = 0, bar_h_ = 0;
  int32_t display_value_ = 0;
  int32_t lag_ = 0;
  int32_t anim_mode_ = kIdle;
  double anim_pos_ = 0;
  int32_t hold_countdown_ = 0;
  bool reverse_ = false;
  std::string on_idle_;
  int32_t bar_size_ = 0;
};

}  // namespace mira
