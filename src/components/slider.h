// Sliders and scroll bars: an integer value between Min and Max shown by a track, a thumb and two
// step buttons, all cut from cached pictures; changed by dragging, the buttons, the track and the
// arrow keys. A slider's thumb centre sits on the value point (the thumb overhangs the track by
// half its length) and a vertical slider grows upwards; a scroll bar's thumb moves inside its
// track and a vertical one grows downwards.
#pragma once
#include <array>
#include <string>

#include "scene/mira_control.h"

namespace mira {

class TRimeItem;

class TMiraSlider : public TMiraControl {
 public:
  explicit TMiraSlider(TMiraBaseList* scene) : TMiraControl(scene) {}
  ~TMiraSlider() override;
  uint8_t GetCompoType() const override { return LT_SLIDER; }

  // Value as the script reads it: clamped to [Min, Max], Min winning when Min > Max.
  int32_t ClampedValue() const { return Clamp(value_); }
  int32_t ThumbOffset() const { return thumb_offset_; }
  int32_t DragMode() const { return drag_mode_; }

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;

  void Draw() override;
  bool Update(int32_t frame_ms) override;
  void LButtonDown() override;
  void LButtonUp() override;
  void MouseMove() override;
  void MouseLeave(TMiraControl* next) override;
  void CaptureStep() override;
  void KeyRepeatEvent() override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 protected:
  virtual bool IsScrollbar() const { return false; }
  // The step of a track press (scroll bars only).
  virtual int32_t LargeStep() const { return 0; }

  // Sizes and the thumb's place follow the images, the range and the value.
  void Resize();
  void UpdateThumbOffset();
  TRect TrackRect();
  TRect ThumbRect();
  TRect ButtonRect(int32_t index);
  // True for a vertical slider: its first (upper) button raises the value.
  bool ButtonStepsReversed() const { return !IsScrollbar() && vertical(); }
  void DrawParts(TCustomDIBX& target);

 private:
  enum EPart { kThumb, kTrack, kButton0, kButton1 };
  bool vertical() const { return orientation_ == 1; }
  int32_t Clamp(int64_t v) const;
  int64_t Range() const { return int64_t(max_) - min_; }
  // Stores v when the value the script sees changes, and posts OnNotify with it.
  void SetValue(int64_t v);
  void StepBy(int64_t delta) { SetValue(int64_t(ClampedValue()) + delta); }
  int32_t ButtonStep(int32_t index) const;
  // The pointer is on a part (its rectangle and, where the picture has one, its mask).
  bool OnPart(EPart part);
  bool Hovered(EPart part);
  void UpdateHover();
  void SetState(int32_t& state, int32_t v);
  void ValueFromPointer();
  void Capture();
  int32_t PointerAlong();
  void SetImage(int which, const std::string& name);
  void TrackSize();

  std::string source_, thumb_source_, button_source_;
  int32_t min_ = 0, max_ = 0, value_ = 0;
  int32_t alpha_ = 0;
  bool paused_ = false;
  uint8_t orientation_ = 0;
  std::string on_notify_;
  int32_t track_w_ = 0, track_h_ = 0, thumb_w_ = 0, thumb_h_ = 0, button_w_ = 0, button_h_ = 0;
  // Whole picture widths, for the masks of the cells.
  TRimeItem* track_item_ = nullptr;
  TRimeItem* thumb_item_ = nullptr;
  TRimeItem* button_item_ = nullptr;
  int32_t thumb_offset_ = 0;
  int32_t thumb_state_ = 0;
  std::array<int32_t, 2> button_state_{};
  int32_t grab_offset_ = 0;
  int32_t repeat_countdown_ = 0;
  bool track_pressed_ = false;
  std::string on_hold_, on_release_;
  // New sliders step by 1: a step of 0 would leave the buttons and keys without effect, and 1 is
  // what the creating command gives a slider whose script names no step.
  int32_t small_change_ = 1;
  std::string on_idle_;
  bool capture_mask_ = false;
  int32_t bar_size_ = 0;
  int32_t drag_mode_ = 0;
  // The latest frame's length: auto-repeat counts down by it while the mouse is captured.
  int32_t frame_ms_ = 16;
};

class TMiraScrollbar : public TMiraSlider {
 public:
  using TMiraSlider::TMiraSlider;
  uint8_t GetCompoType() const override { return LT_SCROLLBAR; }
  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 protected:
  bool IsScrollbar() const override { return true; }
  int32_t LargeStep() const override { return large_change_; }

 private:
  int32_t large_change_ = 1;
};

}  // namespace mira
