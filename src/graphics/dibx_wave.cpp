#include "graphics/dibx_wave.h"

#include <algorithm>

#include "graphics/clip_guard.h"

namespace mira {

namespace {

TRect Shifted(const TRect& r, int dx) { return Rect(r.Left + dx, r.Top, r.Right + dx, r.Bottom); }

}  // namespace

void TDIBXWave::SetSize(int Width, int Height, int BitCount) {
  TCustomDIBX::SetSize(Width, Height, BitCount);
  RowOffsets.resize(size_t(std::max(Height, 0)), 0);
}

void TDIBXWave::SaveTargetClipRect() {
  if (target_) saved_target_clip_ = target_->ClipRect;
}

void TDIBXWave::RestoreTargetClipRect() {
  if (target_) target_->ClipRect = saved_target_clip_;
}

void TDIBXWave::ResetClipRect() {
  TCustomDIBX::ResetClipRect();
  if (target_) target_->ResetClipRect();
}

void TDIBXWave::AddClipRect(const TRect& R) {
  const TRect r = Intersect(R, Rect(OriginX, OriginY, OriginX + Width(), OriginY + Height()));
  if (r.Empty()) return;
  if (ClipRect.Right == 0) {
    ClipRect = r;
  } else {
    ClipRect.Left = std::min(ClipRect.Left, r.Left);
    ClipRect.Top = std::min(ClipRect.Top, r.Top);
    ClipRect.Right = std::max(ClipRect.Right, r.Right);
    ClipRect.Bottom = std::max(ClipRect.Bottom, r.Bottom);
  }
  if (target_) target_->AddClipRect(ClipRect);
}

TRect TDIBXWave::DrawableRect() const {
  if (target_ == nullptr) return TRect{};
  // Columns are not limited to the wave's width: shifted rows may reach beyond it.
  TRect r = target_->DrawableRect();
  r.Top = std::max(r.Top, OriginY);
  r.Bottom = std::min(r.Bottom, OriginY + Height());
  if (ClipRect.Right != 0) r = Intersect(r, ClipRect);
  return r;
}

template <class Fn>
void TDIBXWave::Forward(Fn&& draw) {
  if (target_ == nullptr || IsEmpty()) return;
  const TRect target_clip = target_->DrawableRect();
  const TRect limit = DrawableRect();
  if (limit.Empty()) return;
  detail::ClipGuard guard(target_, target_->ClipRect);
  for (int y = limit.Top; y < limit.Bottom;) {
    const int32_t offset = RowOffsets[size_t(y - OriginY)];
    int end = y + 1;
    while (end < limit.Bottom && RowOffsets[size_t(end - OriginY)] == offset) ++end;
    // The wave's own clip rectangle applies to the picture before it is shifted.
    const TRect run = Intersect(ClipRect.Right != 0 ? Rect(limit.Left + offset, y, limit.Right + offset, end)
                                                    : Rect(target_clip.Left, y, target_clip.Right, end),
                                target_clip);
    if (!run.Empty()) {
      target_->SetClipRect(run);
      draw(int(offset));
    }
    y = end;
  }
}

void TDIBXWave::Fill(uint32_t Pixel) { FillRect(Rect(OriginX, OriginY, OriginX + Width(), OriginY + Height()), Pixel); }

void TDIBXWave::FillRect(const TRect& R, uint32_t Pixel) {
  Forward([&](int dx) { target_->FillRect(Shifted(R, dx), Pixel); });
}

void TDIBXWave::FillRectAlpha(const TRect& R, uint32_t Pixel, int Alpha) {
  Forward([&](int dx) { target_->FillRectAlpha(Shifted(R, dx), Pixel, Alpha); });
}

void TDIBXWave::FillRectAdd(const TRect& R, uint32_t Pixel) {
  Forward([&](int dx) { target_->FillRectAdd(Shifted(R, dx), Pixel); });
}

void TDIBXWave::FillRectSub(const TRect& R, uint32_t Pixel) {
  Forward([&](int dx) { target_->FillRectSub(Shifted(R, dx), Pixel); });
}

void TDIBXWave::Draw(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent, bool FlipH,
                     bool FlipV) {
  Forward([&](int dx) { target_->Draw(X + dx, Y, Source, SrcRect, Transparent, FlipH, FlipV); });
}

void TDIBXWave::DrawMask(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV,
                         TCustomDIBX* Mask) {
  Forward([&](int dx) { target_->DrawMask(X + dx, Y, Source, SrcRect, FlipH, FlipV, Mask); });
}

void TDIBXWave::DrawAlpha(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent, bool FlipH,
                          bool FlipV, int Alpha) {
  Forward([&](int dx) { target_->DrawAlpha(X + dx, Y, Source, SrcRect, Transparent, FlipH, FlipV, Alpha); });
}

void TDIBXWave::DrawAlphaMask(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV,
                              TCustomDIBX* Mask, int Alpha) {
  Forward([&](int dx) { target_->DrawAlphaMask(X + dx, Y, Source, SrcRect, FlipH, FlipV, Mask, Alpha); });
}

void TDIBXWave::DrawAdd(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent, bool FlipH,
                        bool FlipV, int Alpha) {
  Forward([&](int dx) { target_->DrawAdd(X + dx, Y, Source, SrcRect, Transparent, FlipH, FlipV, Alpha); });
}

void TDIBXWave::DrawAddMask(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV,
                            TCustomDIBX* Mask, int Alpha) {
  Forward([&](int dx) { target_->DrawAddMask(X + dx, Y, Source, SrcRect, FlipH, FlipV, Mask, Alpha); });
}

void TDIBXWave::DrawRotate(int CX, int CY, int ZoomX, int ZoomY, TCustomDIBX* Source, const TRect& SrcRect,
                           int PivotX, int PivotY, int Angle, bool Transparent, bool FlipH, bool FlipV, int Alpha) {
  Forward([&](int dx) {
    target_->DrawRotate(CX + dx, CY, ZoomX, ZoomY, Source, SrcRect, PivotX, PivotY, Angle, Transparent, FlipH, FlipV,
                        Alpha);
  });
}

void TDIBXWave::DrawRotateMask(int CX, int CY, int ZoomX, int ZoomY, TCustomDIBX* Source, const TRect& SrcRect,
                               int PivotX, int PivotY, int Angle, bool FlipH, bool FlipV, TCustomDIBX* Mask,
                               int Alpha) {
  Forward([&](int dx) {
    target_->DrawRotateMask(CX + dx, CY, ZoomX, ZoomY, Source, SrcRect, PivotX, PivotY, Angle, FlipH, FlipV, Mask,
                            Alpha);
  });
}

void TDIBXWave::StretchDraw(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent,
                            bool FlipH, bool FlipV, int Alpha) {
  Forward([&](int dx) { target_->StretchDraw(Shifted(DestRect, dx), Source, SrcRect, Transparent, FlipH, FlipV, Alpha); });
}

void TDIBXWave::StretchDrawMask(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH,
                                bool FlipV, TCustomDIBX* Mask, int Alpha) {
  Forward([&](int dx) { target_->StretchDrawMask(Shifted(DestRect, dx), Source, SrcRect, FlipH, FlipV, Mask, Alpha); });
}

void TDIBXWave::StretchDrawAdd(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent,
                               bool FlipH, bool FlipV, int Alpha) {
  Forward(
      [&](int dx) { target_->StretchDrawAdd(Shifted(DestRect, dx), Source, SrcRect, Transparent, FlipH, FlipV, Alpha); });
}

void TDIBXWave::StretchDrawAddMask(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH,
                                   bool FlipV, TCustomDIBX* Mask, int Alpha) {
  Forward(
      [&](int dx) { target_->StretchDrawAddMask(Shifted(DestRect, dx), Source, SrcRect, FlipH, FlipV, Mask, Alpha); });
}

void TDIBXWave::DrawMonoGlyph(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, uint32_t Pixel, bool FlipH,
                              bool FlipV, int Alpha, int Scale) {
  Forward([&](int dx) { target_->DrawMonoGlyph(X + dx, Y, Source, SrcRect, Pixel, FlipH, FlipV, Alpha, Scale); });
}

void TDIBXWave::DrawCodedGlyph(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect,
                               std::span<const uint32_t> Colors, bool FlipH, bool FlipV, int Alpha, int Scale) {
  Forward([&](int dx) { target_->DrawCodedGlyph(X + dx, Y, Source, SrcRect, Colors, FlipH, FlipV, Alpha, Scale); });
}

void TDIBXWave::FrameRectPattern(const TRect& R, int Width, TCustomDIBX* Pattern, int OffsetX, int OffsetY) {
  Forward([&](int dx) { target_->FrameRectPattern(Shifted(R, dx), Width, Pattern, OffsetX, OffsetY); });
}

void TDIBXWave::DrawIndexed4(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV,
                             int Alpha, std::span<const uint32_t> Colors) {
  Forward([&](int dx) { target_->DrawIndexed4(X + dx, Y, Source, SrcRect, FlipH, FlipV, Alpha, Colors); });
}

void TDIBXWave::DrawIndexedAdd(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, int Threshold, bool FlipH,
                               bool FlipV, int Alpha, std::span<const uint32_t> Colors) {
  Forward([&](int dx) { target_->DrawIndexedAdd(X + dx, Y, Source, SrcRect, Threshold, FlipH, FlipV, Alpha, Colors); });
}

void TDIBXWave::StretchIndexedAdd(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, int Threshold,
                                  bool FlipH, bool FlipV, int Alpha, std::span<const uint32_t> Colors) {
  Forward([&](int dx) {
    target_->StretchIndexedAdd(Shifted(DestRect, dx), Source, SrcRect, Threshold, FlipH, FlipV, Alpha, Colors);
  });
}

void TDIBXWave::PatternFillZoom(const TRect& DestRect, int ZoomX, int ZoomY, TCustomDIBX* Pattern, int OffsetX,
                                int OffsetY, bool Transparent, bool FlipH, bool FlipV, int Alpha) {
  Forward([&](int dx) {
    target_->PatternFillZoom(Shifted(DestRect, dx), ZoomX, ZoomY, Pattern, OffsetX, OffsetY, Transparent, FlipH, FlipV,
                             Alpha);
  });
}

void TDIBXWave::PatternFillZoomMask(const TRect& DestRect, int ZoomX, int ZoomY, TCustomDIBX* Pattern, int OffsetX,
                                    int OffsetY, bool FlipH, bool FlipV, TCustomDIBX* Mask, int Alpha) {
  Forward([&](int dx) {
    target_->PatternFillZoomMask(Shifted(DestRect, dx), ZoomX, ZoomY, Pattern, OffsetX, OffsetY, FlipH, FlipV, Mask,
                                 Alpha);
  });
}

void TDIBXWave::PatternFill(const TRect& DestRect, TCustomDIBX* Pattern, int OffsetX, int OffsetY, bool FlipH,
                            bool FlipV) {
  Forward([&](int dx) { target_->PatternFill(Shifted(DestRect, dx), Pattern, OffsetX, OffsetY, FlipH, FlipV); });
}

void TDIBXWave::DrawCoverage(int X, int Y, TCustomDIBX* Coverage, const TRect& SrcRect, bool FlipH, bool FlipV,
                             uint32_t Pixel, int Alpha) {
  Forward([&](int dx) { target_->DrawCoverage(X + dx, Y, Coverage, SrcRect, FlipH, FlipV, Pixel, Alpha); });
}

}  // namespace mira
