// The wave effect: its children ripple. They draw through a TDIBXWave that shifts every row of
// the wave sideways by a sine offset travelling over time, onto the surface the wave itself
// would draw into, which it looks up whenever it draws.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/dibx_wave.h"
#include "scene/mira_control.h"

namespace mira {

class TMiraWave : public TMiraControl {
 public:
  // Rows beyond this many are not shifted (nor drawn): a size from a script sizes no table.
  static constexpr int32_t kMaxRows = 8192;

  explicit TMiraWave(TMiraBaseList* scene);
  uint8_t GetCompoType() const override { return LT_WAVE; }

  // The wave surface while the wave ripples (Amp not 0), else the surface below.
  TCustomDIBX* GetSurface() override;
  const TDIBXWave& WaveSurface() const { return wave_surface_; }
  int32_t Phase() const { return phase_; }

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;
  // Children's pixels move sideways by up to Amp: what they change, and what the wave paints,
  // reaches that far beyond its rectangle.
  void AdjustDirtyRect(TRect& r) override;
  TRect PaintBounds() override;
  void Draw() override;
  bool Update(int32_t frame_ms) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 private:
  TRect Widened(TRect r) const;
  void ResizeSurface();
  // Points the wave surface at target, where the wave lies on it now.
  void AttachSurface(TCustomDIBX* target);
  // Works out every row's offset; true when one changed.
  bool ComputeOffsets();

  // While the wave draws, a child that resets the clip (as every control does between its own
  // children) must not free the surface below from what the wave may repaint.
  class TWaveSurface : public TDIBXWave {
   public:
    TRect TargetClip{};  // Right == 0: none
    void ResetClipRect() override {
      TCustomDIBX::ResetClipRect();
      if (Target()) Target()->ClipRect = TargetClip;
    }
  };
  TWaveSurface wave_surface_;
  int32_t amp_ = 10;
  int32_t wave_len_ = 200;
  int32_t phase_ = 0;  // 0..254
  int32_t phase_remainder_ = 0;
  int32_t delay_ = 2000;  // ms of one cycle of 256 phase units
  std::string on_idle_;
  bool paused_ = false;
};

}  // namespace mira
