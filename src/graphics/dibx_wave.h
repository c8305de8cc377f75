// TDIBXWave: a surface without pixels that forwards every drawing to a target surface, each run
// of rows with the same offset in one call shifted sideways by that offset. The wave component
// draws its children through it to get a rippling picture. Its coordinates are the target's;
// its own rows start at (OriginX, OriginY).
#pragma once
#include <vector>

#include "graphics/dibx.h"

namespace mira {

class TDIBXWave : public TCustomDIBX {
 public:
  // Horizontal shift of each of the wave's rows; SetSize gives one entry per row.
  std::vector<int32_t> RowOffsets;
  int OriginX = 0;
  int OriginY = 0;

  // The target is not owned.
  void SetTarget(TCustomDIBX* target) { target_ = target; }
  // Saves and restores the target's ClipRect around the wave's drawing.
  void SaveTargetClipRect();
  void RestoreTargetClipRect();

  TCustomDIBX* Target() const override { return target_; }
  int BitCount() const override { return target_ ? target_->BitCount() : 0; }
  int StoredBitCount() const override { return target_ ? target_->StoredBitCount() : 0; }
  void SetSize(int Width, int Height, int BitCount) override;
  void ResetClipRect() override;
  void AddClipRect(const TRect& R) override;
  int32_t ColorToPixel(int32_t Color) const override { return target_ ? target_->ColorToPixel(Color) : Color; }
  // Rows of the wave inside its own and the target's clip rectangles.
  TRect DrawableRect() const override;

  void Fill(uint32_t Pixel) override;
  void FillRect(const TRect& R, uint32_t Pixel) override;
  void FillRectAlpha(const TRect& R, uint32_t Pixel, int Alpha) override;
  void FillRectAdd(const TRect& R, uint32_t Pixel) override;
  void FillRectSub(const TRect& R, uint32_t Pixel) override;
  void Draw(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent, bool FlipH, bool FlipV) override;
  void DrawMask(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV,
                TCustomDIBX* Mask) override;
  void DrawAlpha(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent, bool FlipH, bool FlipV,
                 int Alpha) override;
  void DrawAlphaMask(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV, TCustomDIBX* Mask,
                     int Alpha) override;
  void DrawAdd(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent, bool FlipH, bool FlipV,
               int Alpha) override;
  void DrawAddMask(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV, TCustomDIBX* Mask,
                   int Alpha) override;
  void DrawRotate(int CX, int CY, int ZoomX, int ZoomY, TCustomDIBX* Source, const TRect& SrcRect, int PivotX,
                  int PivotY, int Angle, bool Transparent, bool FlipH, bool FlipV, int Alpha) override;
  void DrawRotateMask(int CX, int CY, int ZoomX, int ZoomY, TCustomDIBX* Source, const TRect& SrcRect, int PivotX,
                      int PivotY, int Angle, bool FlipH, bool FlipV, TCustomDIBX* Mask, int Alpha) override;
  void StretchDraw(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent, bool FlipH,
                   bool FlipV, int Alpha) override;
  void StretchDrawMask(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV,
                       TCustomDIBX* Mask, int Alpha) override;
  void StretchDrawAdd(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent, bool FlipH,
                      bool FlipV, int Alpha) override;
  void StretchDrawAddMask(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV,
                          TCustomDIBX* Mask, int Alpha) override;
  void DrawMonoGlyph(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, uint32_t Pixel, bool FlipH, bool FlipV,
                     int Alpha, int Scale) override;
  void DrawCodedGlyph(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, std::span<const uint32_t> Colors,
                      bool FlipH, bool FlipV, int Alpha, int Scale) override;
  void FrameRectPattern(const TRect& R, int Width, TCustomDIBX* Pattern, int OffsetX, int OffsetY) override;
  void DrawIndexed4(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV, int Alpha,
                    std::span<const uint32_t> Colors) override;
  void DrawIndexedAdd(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, int Threshold, bool FlipH, bool FlipV,
                      int Alpha, std::span<const uint32_t> Colors) override;
  void StretchIndexedAdd(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, int Threshold, bool FlipH,
                         bool FlipV, int Alpha, std::span<const uint32_t> Colors) override;
  void PatternFillZoom(const TRect& DestRect, int ZoomX, int ZoomY, TCustomDIBX* Pattern, int OffsetX, int OffsetY,
                       bool Transparent, bool FlipH, bool FlipV, int Alpha) override;
  void PatternFillZoomMask(const TRect& DestRect, int ZoomX, int ZoomY, TCustomDIBX* Pattern, int OffsetX, int OffsetY,
                           bool FlipH, bool FlipV, TCustomDIBX* Mask, int Alpha) override;
  void PatternFill(const TRect& DestRect, TCustomDIBX* Pattern, int OffsetX, int OffsetY, bool FlipH,
                   bool FlipV) override;
  void DrawCoverage(int X, int Y, TCustomDIBX* Coverage, const TRect& SrcRect, bool FlipH, bool FlipV, uint32_t Pixel,
                    int Alpha) override;

 private:
  // The wave's own rows and columns on the target.
  TRect OwnArea() const;
  // Calls draw(offset) once per run of rows with equal offsets, the target clipped to the run.
  template <class Fn>
  void Forward(Fn&& draw);

  TCustomDIBX* target_ = nullptr;
  TRect saved_target_clip_{};
};

}  // namespace mira
