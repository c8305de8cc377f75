/*
 * Draws a texture repeated over the control's rectangle, and stores its scroll offsets, gaps,
 * source and idle handler as script properties. SetSource and LoadFromStream fill the image list
 * from the source, adding motion data when the source is a motion file. DrawImage then either
 * fills the whole rectangle with one pattern fill or, when the gap in either direction is at least
 * half a tile, hands the work to DrawSpaced. SaveToStream and LoadFromStream must read and write
 * the fields in the same order.
 */
#include "components/tile.h"

#include "data/encodings.h"
#include "data/stream.h"

namespace mira {

void TMiraTile::SetSource(const std::string& s) {
  Invalidate();
  source_ = s;
  // The index is cleared before the frames are dropped and reloaded. It is set to 0 only when at
  // least one frame loaded, so an empty or unreadable source leaves no valid index and DrawImage
  // draws nothing.
  SetIndex(-1);
  DropFrame();
  DetachMotion();
  LoadFrames(list_, source_);
  if (IsMotionFile(source_)) LoadMotion(source_);
  if (FrameCount() > 0) SetIndex(0);
}

void TMiraTile::DrawImage() {
  TCustomDIBX* target = GetSurface();
  TCustomDIBX* src = GetDrawSurface();
  const int32_t alpha = Alpha(), zx = ZoomX(), zy = ZoomY();
  if (!target || !ValidIndex() || alpha <= 0 || Width() < 1 || Height() < 1 || zx <= 0 || zy <= 0) return;
  const TRect dest = BoundsRect(GetScreenX(), GetScreenY(), Width(), Height());
  // A gap smaller than half the tile is not drawn. With a 32-pixel-wide texture, a distance of 15
  // gives 30 < 32 and the texture is filled seamlessly, while 16 gives 32 and goes to DrawSpaced.
  // The product is widened to 64 bits so a large distance cannot overflow.
  const bool close_x = distance_x_ <= 0 || int64_t(distance_x_) * 2 < src->Width();
  const bool close_y = distance_y_ <= 0 || int64_t(distance_y_) * 2 < src->Height();
  if (!close_x || !close_y) return DrawSpaced(*target, src, dest);
  const bool keyed = src->ColorKey != -1;
  TCustomDIBX* mask = Mask();
  // Zoom 256 means unscaled. The plain pattern fill is used only when nothing needs scaling,
  // keying, masking or blending.
  if (zx == 256 && zy == 256 && !keyed && !mask && alpha == 255) {
    target->PatternFill(dest, src, scroll_x_, scroll_y_, FlipH(), FlipV());
  } else if (mask) {
    target->PatternFillZoomMask(dest, zx, zy, src, scroll_x_, scroll_y_, FlipH(), FlipV(), mask, alpha);
  } else {
    target->PatternFillZoom(dest, zx, zy, src, scroll_x_, scroll_y_, keyed, FlipH(), FlipV(), alpha);
  }
}

void TMiraTile::DrawSpaced(TCustomDIBX& target, TCustomDIBX* src, const TRect& dest) {
  const int32_t alpha = Alpha(), zx = ZoomX(), zy = ZoomY();
  const bool keyed = src->ColorKey != -1;
  TCustomDIBX* mask = Mask();
  const TRect whole = Rect(0, 0, src->Width(), src->Height());
  const int32_t gx = distance_x_, gy = distance_y_;
  if (zx != 256 || zy != 256) {
    // Zoomed spaced tiles step by the texture size plus the gap, summed in 64 bits before
    // narrowing.
    const int step_x = int(int64_t(src->Width()) + gx), step_y = int(int64_t(src->Height()) + gy);
    if (mask)
      target.TileStretchMask(dest, step_x, step_y, zx, zy, src, whole, mask, FlipH(), FlipV(), alpha, scroll_x_,
                             scroll_y_);
    else
      target.TileStretch(dest, step_x, step_y, zx, zy, src, whole, keyed, FlipH(), FlipV(), alpha, scroll_x_,
                         scroll_y_);
    return;
  }
  // Alpha picks the mode: up to 254 blends, exactly 255 copies, and above 255 adds at alpha - 256,
  // so 300 adds at level 44. DrawImage has already returned for alpha 0 or below.
  if (alpha <= 254) {
    if (mask) target.TileDrawAlphaMask(dest, gx, gy, src, whole, mask, alpha, scroll_x_, scroll_y_);
    else target.TileDrawAlpha(dest, gx, gy, src, whole, keyed, alpha, scroll_x_, scroll_y_);
  } else if (alpha == 255) {
    if (mask) target.TileDrawMask(dest, gx, gy, src, whole, mask, scroll_x_, scroll_y_);
    else target.TileDraw(dest, gx, gy, src, whole, keyed, scroll_x_, scroll_y_);
  } else {
    if (mask) target.TileDrawAddMask(dest, gx, gy, src, whole, mask, alpha - 256, scroll_x_, scroll_y_);
    else target.TileDrawAdd(dest, gx, gy, src, whole, keyed, alpha - 256, scroll_x_, scroll_y_);
  }
}

int32_t TMiraTile::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_SCROLLX: return scroll_x_;
    case PR_SCROLLY: return scroll_y_;
    case PR_DISTANCEX: return distance_x_;
    case PR_DISTANCEY: return distance_y_;
    default: return TMiraCustomImages::GetIntProp(index);
  }
}

void TMiraTile::SetIntProp(int32_t index, int32_t value) {
  switch (index) {
    // Scrolling moves the texture, so it also reports a position change; the gaps only redraw.
    case PR_SCROLLX:
      ChangeVisual(scroll_x_, value);
      PositionChanged();
      break;
    case PR_SCROLLY:
      ChangeVisual(scroll_y_, value);
      PositionChanged();
      break;
    case PR_DISTANCEX: ChangeVisual(distance_x_, value); break;
    case PR_DISTANCEY: ChangeVisual(distance_y_, value); break;
    default: TMiraCustomImages::SetIntProp(index, value);
  }
}

bool TMiraTile::GetFlagProp(int32_t index) const {
  // A tile reports PR_REPEAT as set whatever the stored flags say.
  return index == PR_REPEAT ? true : TMiraCustomImages::GetFlagProp(index);
}

std::string TMiraTile::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_SOURCE: return source_;
    case PR_ONIDLE: return on_idle_;
    default: return TMiraCustomImages::GetStrProp(index);
  }
}

void TMiraTile::SetStrProp(int32_t index, const std::string& value) {
  switch (index) {
    case PR_SOURCE: SetSource(value); break;
    case PR_ONIDLE: on_idle_ = value; break;
    default: TMiraCustomImages::SetStrProp(index, value);
  }
}

void TMiraTile::SaveToStream(TStream& s) const {
  TMiraCustomImages::SaveToStream(s);
  StreamWriteInt(s, scroll_x_);
  StreamWriteInt(s, scroll_y_);
  StreamWriteStr(s, source_);
  StreamWriteStr(s, on_idle_);
  StreamWriteInt(s, distance_x_);
  StreamWriteInt(s, distance_y_);
}

void TMiraTile::LoadFromStream(TStream& s, int32_t version) {
  TMiraCustomImages::LoadFromStream(s, version);
  scroll_x_ = StreamReadInt(s);
  scroll_y_ = StreamReadInt(s);
  source_ = StreamReadStr(s);
  on_idle_ = StreamReadStr(s);
  distance_x_ = StreamReadInt(s);
  distance_y_ = StreamReadInt(s);
  // Unlike SetSource, this neither clears the index nor resets it to 0. It reloads the frames from
  // the stored source and ShowIndexFrame shows whatever index is current.
  LoadFrames(list_, source_);
  if (IsMotionFile(source_)) LoadMotion(source_);
  ShowIndexFrame();
}

}  // namespace mira
