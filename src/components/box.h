// A plain rectangle: a border and a fill in Windows colours, blended, copied or added by its
// alpha; a film may move it.
#pragma once
#include <string>

#include "scene/mira_control.h"

namespace mira {

class TMiraBox : public TMiraControl {
 public:
  using TMiraControl::TMiraControl;
  uint8_t GetCompoType() const override { return LT_BOX; }

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;

  void Draw() override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 private:
  // The native pixel of a Windows colour, scaled down by the strength of additive drawing.
  uint32_t PixelOf(TCustomDIBX& target, int32_t color) const;

  int32_t border_width_ = 0;
  int32_t border_color_ = 0;
  int32_t alpha_ = 255;
  std::string on_idle_, source_;
  bool repeat_ = false, autoscrap_ = false;
  std::string on_play_end_;
  bool paused_ = false;
};

}  // namespace mira
