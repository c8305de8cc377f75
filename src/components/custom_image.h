// The common part of every image control: the surface it shows (its own, or a frame borrowed
// from the cache), its size derived from the surface and the zoom, the drawing with alpha,
// mask, additive, flipped, stretched and rotated variants, and the hit test.
#pragma once
#include <cstdint>
#include <memory>

#include "graphics/dibx.h"
#include "scene/mira_control.h"

namespace mira {

class TMiraCustomImage : public TMiraControl {
 public:
  explicit TMiraCustomImage(TMiraBaseList* scene);
  ~TMiraCustomImage() override;

  // The surface drawn: a borrowed cache frame when set, else the control's own.
  TCustomDIBX* GetDrawSurface() override { return shared_ ? shared_ : &own_surface_; }
  // The mask drawn with it: the borrowed frame's when set, else the own one.
  TCustomDIBX* Mask() const { return shared_mask_ ? shared_mask_ : own_mask_.get(); }
  int32_t Alpha() const { return alpha_; }
  int32_t ZoomX() const { return zoom_x_; }
  int32_t ZoomY() const { return zoom_y_; }
  int32_t Angle() const { return angle_; }
  bool FlipH() const { return flip_h_; }
  bool FlipV() const { return flip_v_; }
  void PrepareForPosition() override {
    if (!size_dirty_) return;
    size_dirty_ = false;
    RecomputeSize();
  }

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;

  void Invalidate() override;
  void Draw() override;
  TRect PaintBounds() override;
  TMiraControl* HitTest(TPoint p, uint32_t mask) override;
  bool GetRotationOrigin(TPoint& centre, TPoint& pivot) override;
  bool Update(int32_t frame_ms) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

  // Paints the control's own picture (the operation table of image drawing; tiles tile).
  virtual void DrawImage();
  // True when Width and Height follow the surface (no film moves the control).
  virtual bool SizeFollowsSurface() { return GetMotion() == nullptr; }
  // Recomputes Width and Height from the surface and the zoom.
  void RecomputeSize();

 protected:
  // A control with no picture at all measures 0 x 0.
  virtual bool HasSource() const { return false; }
  // Shows a borrowed surface (nullptr: the own one again) with its mask.
  void ShowShared(TCustomDIBX* surface, TCustomDIBX* mask);
  TDIBX& OwnSurface() { return own_surface_; }
  std::unique_ptr<TDIBX>& OwnMask() { return own_mask_; }
  // Writes Width or Height as the sizing does, with no effect on the zoom.
  void StoreSize(int32_t width, int32_t height);

 private:
  void SetZoom(bool vertical, int32_t z);
  void SetFlip(bool vertical, bool on);
  int32_t MeasureSize(bool vertical);
  // Where a rotated image lands on the screen.
  TRect RotatedRect();
  bool MaskHit(TPoint p);

  TDIBX own_surface_;
  TCustomDIBX* shared_ = nullptr;
  std::unique_ptr<TDIBX> own_mask_;
  TCustomDIBX* shared_mask_ = nullptr;
  int32_t alpha_ = 255;
  int32_t zoom_x_ = 256, zoom_y_ = 256;
  int32_t angle_ = 0;
  bool flip_h_ = false, flip_v_ = false, capture_mask_ = false;
  bool size_dirty_ = false;
};

}  // namespace mira
