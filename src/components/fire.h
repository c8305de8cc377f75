// The fire effect: a heat-diffusion fire on an 8-bit buffer, stepped 25 times a second and drawn
// additively through the fire colour ramp (stretched when zoomed).
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "graphics/dibx.h"
#include "scene/mira_control.h"

namespace mira {

// The fire colour ramp for 32-bit surfaces (0x00RRGGBB): black through dark red, orange and
// yellow to pale yellow, indexed by heat.
std::span<const uint32_t> FireRamp32();

class TMiraFire : public TMiraControl {
 public:
  static constexpr int32_t kStepMs = 40;
  // The smallest fire that has cells to diffuse, and the largest buffer made.
  static constexpr int32_t kMinWidth = 3, kMinHeight = 4;
  static constexpr int64_t kMaxCells = int64_t(2048) * 1024;
  static constexpr int32_t kMaxSide = 32768;  // as for every surface

  explicit TMiraFire(TMiraBaseList* scene);
  uint8_t GetCompoType() const override { return LT_FIRE; }

  int32_t Power() const { return power_; }
  void SetPower(int32_t p);
  void SetOrigSize(bool vertical, int32_t v);
  void SetZoom(bool vertical, int32_t z);
  // One step of the diffusion (the update runs it every 40 ms).
  void Step();
  const TDIBX& Buffer() const { return buffer_; }
  bool Ready() const { return ready_; }
  // Rows from the bottom that hold a cell hotter than cold (the rows drawn).
  int32_t FlameRows() const { return ready_ ? orig_height_ - hot_top_ : 0; }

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
  void BuildHeat(long double x);
  void Initialize();
  void Resize();

  int32_t power_ = 1;
  int32_t orig_width_ = 0, orig_height_ = 0;
  // A fire made without a zoom is drawn at its size.
  int32_t zoom_x_ = 256, zoom_y_ = 256;
  TDIBX buffer_;
  // Noise rows, each stored twice in a row so that a column phase never wraps inside a row.
  std::vector<uint8_t> noise_;
  std::array<uint8_t, 1024> heat_{};
  int32_t phase_col_ = 0, phase_row_ = 0;
  std::string on_idle_;
  bool paused_ = false;
  int32_t step_clock_ = 0;
  bool initialized_ = false;
  bool ready_ = false;  // initialised with a usable size
  // Rows holding a cell hotter than cold; rows above hot_top_ hold only cold cells, which draw
  // nothing and, with their neighbours cold, are not worked out.
  std::vector<uint8_t> hot_rows_;
  int32_t hot_top_ = 0;
};

}  // namespace mira
