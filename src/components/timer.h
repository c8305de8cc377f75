// A non-visual component that posts its PR_ONNOTIFY handler at a fixed interval of the running
// clock, keeping its cadence and never queueing a second event while one is still waiting.
#pragma once
#include <string>

#include "scene/mira_object.h"

namespace mira {

class TMiraTimer : public TMiraComponent {
 public:
  explicit TMiraTimer(TMiraBaseList* scene);
  uint8_t GetCompoType() const override { return LT_TIMER; }

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;

  bool Update(int32_t frame_ms) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 private:
  // Drops the waiting events and counts the interval from now.
  void Restart();

  std::string on_notify_;
  int32_t delay_ = 0;  // ms; negative: never
  bool paused_ = false;
  bool autoscrap_ = false;
  bool fired_ = false;
  uint32_t last_time_ = 0;
};

}  // namespace mira
