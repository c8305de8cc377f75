/*
 * Turns a pixel-less surface into a rippling view of its target. Every drawing call goes through
 * Forward, which splits the wave's visible rows into runs of equal RowOffsets entries, clips the
 * target to one run at a time and repeats the call there with its x coordinates moved by that
 * run's offset. DrawableRect decides which rows take part: the wave's own rows, cut to the
 * target's drawable rectangle and, once set, to the wave's ClipRect. AddClipRect grows that
 * ClipRect and hands it on to the target. SetTarget and SetSize must come before drawing, because
 * Forward needs a target and one RowOffsets entry per row.
 */
#include "graphics/dibx_wave.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "graphics/clip_guard.h"

namespace mira {

namespace {

// Sideways shifts held to the coordinate range: offsets and positions come from scripts.
int Shift(int v, int dx) { return int(std::clamp<int64_t>(int64_t(v) + dx, INT32_MIN, INT32_MAX)); }

// Only the columns move. The rows stay, because each run's clip rectangle selects them.
TRect Shifted(const TRect& r, int dx) { return Rect(Shift(r.Left, dx), r.Top, Shift(r.Right, dx), r.Bottom); }

}  // namespace

// Saturating adds keep OriginX + Width() within int, even for an origin near INT32_MAX.
TRect TDIBXWave::OwnArea() const { return Rect(OriginX, OriginY, Shift(OriginX, Width()), Shift(OriginY, Height())); }

void TDIBXWave::SetSize(int Width, int Height, int BitCount) {
  TCustomDIBX::SetSize(Width, Height, BitCount);
  // Existing entries are kept and new rows start at offset 0; a negative Height gives none.
  // Forward reads one entry per row from OriginY on, so this must follow every size change.
  RowOffsets.resize(size_t(std::max(Height, 0)), 0);
}

void TDIBXWave::SaveTargetClipRect() {
  // Without a target both calls do nothing. The saved value is a copy of the target's ClipRect
  // field.
  if (target_) saved_target_clip_ = target_->ClipRect;
}

void TDIBXWave::RestoreTargetClipRect() {
  if (target_) target_->ClipRect = saved_target_clip_;
}

void TDIBXWave::ResetClipRect() {
  TCustomDIBX::ResetClipRect();
  // The target is reset too, since AddClipRect passes the wave's clip on to it.
  if (target_) target_->ResetClipRect();
}

void TDIBXWave::AddClipRect(const TRect& R) {
  const TRect r = Intersect(R, OwnArea());
  if (r.Empty()) return;
  // A ClipRect whose Right is 0 counts as unset throughout this class, so the first rectangle
  // added is taken as it is.
  if (ClipRect.Right == 0) {
    ClipRect = r;
  } else {
    // Later rectangles grow a bounding box: (0,0,10,10) plus (20,5,30,15) gives (0,0,30,15), which
    // also covers the gap between them.
    ClipRect.Left = std::min(ClipRect.Left, r.Left);
    ClipRect.Top = std::min(ClipRect.Top, r.Top);
    ClipRect.Right = std::max(ClipRect.Right, r.Right);
    ClipRect.Bottom = std::max(ClipRect.Bottom, r.Bottom);
  }
  // The whole accumulated box goes to the target, unshifted, not just R.
  if (target_) target_->AddClipRect(ClipRect);
}

TRect TDIBXWave::DrawableRect() const {
  if (target_ == nullptr) return TRect{};
  // Columns are not limited to the wave's width: shifted rows may reach beyond it.
  TRect r = target_->DrawableRect();
  r.Top = std::max(r.Top, OriginY);
  r.Bottom = std::min(r.Bottom, Shift(OriginY, Height()));
  // The wave's own clip narrows the result only once one has been set.
  if (ClipRect.Right != 0) r = Intersect(r, ClipRect);
  return r;
}

// The whole picture is drawn once per run, so N distinct runs cost N target calls. The target's
// drawable rectangle is read before any clip changes, so every run is cut against the same
// original one.
template <class Fn>
void TDIBXWave::Forward(Fn&& draw) {
  if (target_ == nullptr || IsEmpty()) return;
  const TRect target_clip = target_->DrawableRect();
  const TRect limit = DrawableRect();
  if (limit.Empty()) return;
  // The guard receives the target's current ClipRect, so the per-run clips set below do not
  // outlast Forward.
  detail::ClipGuard guard(target_, target_->ClipRect);
  for (int y = limit.Top; y < limit.Bottom;) {
    // limit lies inside the wave's rows, so y - OriginY indexes within RowOffsets. Offsets
    // [0,0,3,3,3,0] on rows 0..5 give three runs: rows 0-1, 2-4 and 5.
    const int32_t offset = RowOffsets[size_t(y - OriginY)];
    int end = y + 1;
    while (end < limit.Bottom && RowOffsets[size_t(end - OriginY)] == offset) ++end;
    // The wave's own clip rectangle applies to the picture before it is shifted.
    const TRect run =
        Intersect(ClipRect.Right != 0 ? Rect(Shift(limit.Left, offset), y, Shift(limit.Right, offset), end)
                                      : Rect(target_clip.Left, y, target_clip.Right, end),
                  target_clip);
    // With the wave's own clip set, a run's columns are limit's, moved by the offset: clip columns
    // 10..50 with offset 3 open target columns 13..53. Without it, a run spans the target's
    // drawable width. Runs falling outside the target clip are skipped, but y still advances past
    // them.
    if (!run.Empty()) {
      target_->SetClipRect(run);
      draw(int(offset));
    }
    y = end;
  }
}

// Only the wave's own area is filled, moved sideways per run.
void TDIBXWave::Fill(uint32_t Pixel) { FillRect(OwnArea(), Pixel); }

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
  // Y is passed unchanged; the target clip, not the coordinates, confines each call to the run's
  // rows.
  Forward([&](int dx) { target_->Draw(Shift(X, dx), Y, Source, SrcRect, Transparent, FlipH, FlipV); });
}

void TDIBXWave::DrawMask(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV,
                         TCustomDIBX* Mask) {
  Forward([&](int dx) { target_->DrawMask(Shift(X, dx), Y, Source, SrcRect, FlipH, FlipV, Mask); });
}

void TDIBXWave::DrawAlpha(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent, bool FlipH,
                          bool FlipV, int Alpha) {
  Forward([&](int dx) { target_->DrawAlpha(Shift(X, dx), Y, Source, SrcRect, Transparent, FlipH, FlipV, Alpha); });
}

void TDIBXWave::DrawAlphaMask(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV,
                              TCustomDIBX* Mask, int Alpha) {
  Forward([&](int dx) { target_->DrawAlphaMask(Shift(X, dx), Y, Source, SrcRect, FlipH, FlipV, Mask, Alpha); });
}

void TDIBXWave::DrawAdd(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent, bool FlipH,
                        bool FlipV, int Alpha) {
  Forward([&](int dx) { target_->DrawAdd(Shift(X, dx), Y, Source, SrcRect, Transparent, FlipH, FlipV, Alpha); });
}

void TDIBXWave::DrawAddMask(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV,
                            TCustomDIBX* Mask, int Alpha) {
  Forward([&](int dx) { target_->DrawAddMask(Shift(X, dx), Y, Source, SrcRect, FlipH, FlipV, Mask, Alpha); });
}

void TDIBXWave::DrawRotate(int CX, int CY, int ZoomX, int ZoomY, TCustomDIBX* Source, const TRect& SrcRect, int PivotX,
                           int PivotY, int Angle, bool Transparent, bool FlipH, bool FlipV, int Alpha) {
  Forward([&](int dx) {
    // The rotation centre is shifted, so the rotated picture moves as a whole within each run.
    target_->DrawRotate(Shift(CX, dx), CY, ZoomX, ZoomY, Source, SrcRect, PivotX, PivotY, Angle, Transparent, FlipH,
                        FlipV, Alpha);
  });
}

void TDIBXWave::DrawRotateMask(int CX, int CY, int ZoomX, int ZoomY, TCustomDIBX* Source, const TRect& SrcRect,
                               int PivotX, int PivotY, int Angle, bool FlipH, bool FlipV, TCustomDIBX* Mask,
                               int Alpha) {
  Forward([&](int dx) {
    target_->DrawRotateMask(Shift(CX, dx), CY, ZoomX, ZoomY, Source, SrcRect, PivotX, PivotY, Angle, FlipH, FlipV, Mask,
                            Alpha);
  });
}

void TDIBXWave::StretchDraw(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent,
                            bool FlipH, bool FlipV, int Alpha) {
  // Both edges of the destination move by the offset, so the stretch keeps its width.
  Forward(
      [&](int dx) { target_->StretchDraw(Shifted(DestRect, dx), Source, SrcRect, Transparent, FlipH, FlipV, Alpha); });
}

void TDIBXWave::StretchDrawMask(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH,
                                bool FlipV, TCustomDIBX* Mask, int Alpha) {
  Forward([&](int dx) { target_->StretchDrawMask(Shifted(DestRect, dx), Source, SrcRect, FlipH, FlipV, Mask, Alpha); });
}

void TDIBXWave::StretchDrawAdd(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent,
                               bool FlipH, bool FlipV, int Alpha) {
  Forward([&](int dx) {
    target_->StretchDrawAdd(Shifted(DestRect, dx), Source, SrcRect, Transparent, FlipH, FlipV, Alpha);
  });
}

void TDIBXWave::StretchDrawAddMask(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH,
                                   bool FlipV, TCustomDIBX* Mask, int Alpha) {
  Forward(
      [&](int dx) { target_->StretchDrawAddMask(Shifted(DestRect, dx), Source, SrcRect, FlipH, FlipV, Mask, Alpha); });
}

void TDIBXWave::DrawMonoGlyph(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, uint32_t Pixel, bool FlipH,
                              bool FlipV, int Alpha, int Scale) {
  Forward([&](int dx) { target_->DrawMonoGlyph(Shift(X, dx), Y, Source, SrcRect, Pixel, FlipH, FlipV, Alpha, Scale); });
}

void TDIBXWave::DrawCodedGlyph(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect,
                               std::span<const uint32_t> Colors, bool FlipH, bool FlipV, int Alpha, int Scale) {
  Forward(
      [&](int dx) { target_->DrawCodedGlyph(Shift(X, dx), Y, Source, SrcRect, Colors, FlipH, FlipV, Alpha, Scale); });
}

void TDIBXWave::FrameRectPattern(const TRect& R, int Width, TCustomDIBX* Pattern, int OffsetX, int OffsetY) {
  // Only the rectangle is shifted; OffsetX and OffsetY are passed as given.
  Forward([&](int dx) { target_->FrameRectPattern(Shifted(R, dx), Width, Pattern, OffsetX, OffsetY); });
}

void TDIBXWave::DrawIndexed4(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV, int Alpha,
                             std::span<const uint32_t> Colors) {
  Forward([&](int dx) { target_->DrawIndexed4(Shift(X, dx), Y, Source, SrcRect, FlipH, FlipV, Alpha, Colors); });
}

void TDIBXWave::DrawIndexedAdd(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, int Threshold, bool FlipH,
                               bool FlipV, int Alpha, std::span<const uint32_t> Colors) {
  Forward([&](int dx) {
    target_->DrawIndexedAdd(Shift(X, dx), Y, Source, SrcRect, Threshold, FlipH, FlipV, Alpha, Colors);
  });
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
  // As in FrameRectPattern, the pattern offsets are passed unchanged and only DestRect moves.
  Forward([&](int dx) { target_->PatternFill(Shifted(DestRect, dx), Pattern, OffsetX, OffsetY, FlipH, FlipV); });
}

void TDIBXWave::DrawCoverage(int X, int Y, TCustomDIBX* Coverage, const TRect& SrcRect, bool FlipH, bool FlipV,
                             uint32_t Pixel, int Alpha) {
  Forward([&](int dx) { target_->DrawCoverage(Shift(X, dx), Y, Coverage, SrcRect, FlipH, FlipV, Pixel, Alpha); });
}

}  // namespace mira
