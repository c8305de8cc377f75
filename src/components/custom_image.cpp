/*
 * Implements an image control around one draw surface: the own surface, or a borrowed one set by
 * ShowShared. Changes to zoom, flip or PosZoomed mark the size dirty, and Update or
 * PrepareForPosition later calls RecomputeSize, which measures each axis from the surface and zoom
 * or from the parent's displayed pixels. Drawing picks rotated, same-size or stretched blits, each
 * with mask and additive variants chosen by alpha. When an angle is set, Invalidate, PaintBounds
 * and the hit test use the rotated rectangle, and the mask hit walks back through the rotation to
 * a source pixel.
 */
#include "components/custom_image.h"

#include <algorithm>
#include <cmath>

#include "data/encodings.h"
#include "data/stream.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"

namespace mira {

namespace {

bool Contains(const TRect& r, TPoint p) { return mira::Contains(r, p.X, p.Y); }

TRect Union(const TRect& a, const TRect& b) {
  // Empty rectangles are skipped so that they do not pull the union towards the origin.
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
              std::max(a.Bottom, b.Bottom));
}

}  // namespace

TMiraCustomImage::TMiraCustomImage(TMiraBaseList* scene) : TMiraControl(scene) {
  // Starts the own surface at 1 x 1 with the scene's bit count, or 32 without a scene.
  own_surface_.SetSize(1, 1, scene ? scene->BitCount() : 32);
}

TMiraCustomImage::~TMiraCustomImage() {
  // The base class repaints only the unrotated rectangle.
  if (angle_ != 0 && Owner() && !Owner()->Destroying()) Invalidate();
}

void TMiraCustomImage::ShowShared(TCustomDIBX* surface, TCustomDIBX* mask) {
  shared_ = surface;
  // A borrowed mask is kept only alongside a borrowed surface, so clearing the surface makes Mask
  // fall back to the own mask.
  shared_mask_ = surface ? mask : nullptr;
}

void TMiraCustomImage::StoreSize(int32_t width, int32_t height) {
  // Calls the base setters directly, bypassing this class's SetIntProp so that the zoom is not
  // reset to 0.
  TMiraControl::SetIntProp(PR_WIDTH, width);
  TMiraControl::SetIntProp(PR_HEIGHT, height);
}

// ---- properties ----------------------------------------------------------------------------

int32_t TMiraCustomImage::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_ZOOMX: return zoom_x_;
    case PR_ZOOMY: return zoom_y_;
    case PR_ALPHA: return alpha_;
    case PR_ANGLE: return angle_;
    case PR_ORIGWIDTH:
    case PR_ORIGHEIGHT: {
      // Reports the pixel size, before zoom, of whichever surface is drawn.
      const TCustomDIBX* s = shared_ ? shared_ : &own_surface_;
      return index == PR_ORIGWIDTH ? s->Width() : s->Height();
    }
    default: return TMiraControl::GetIntProp(index);
  }
}

void TMiraCustomImage::SetIntProp(int32_t index, int32_t value) {
  switch (index) {
    case PR_ZOOMX: SetZoom(false, value); break;
    case PR_ZOOMY: SetZoom(true, value); break;
    case PR_ALPHA: ChangeVisual(alpha_, value); break;
    case PR_ANGLE: ChangeVisual(angle_, value); break;
    case PR_WIDTH:
    case PR_HEIGHT:
      TMiraControl::SetIntProp(index, value);
      // An explicit size wins over the zoom until a zoom is set again.
      if (SizeFollowsSurface()) (index == PR_WIDTH ? zoom_x_ : zoom_y_) = 0;
      break;
    default: TMiraControl::SetIntProp(index, value);
  }
}

bool TMiraCustomImage::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_FLIPH: return flip_h_;
    case PR_FLIPV: return flip_v_;
    case PR_CAPTUREMASK: return capture_mask_;
    default: return TMiraControl::GetFlagProp(index);
  }
}

void TMiraCustomImage::SetFlagProp(int32_t index, bool value) {
  switch (index) {
    case PR_FLIPH: SetFlip(false, value); break;
    case PR_FLIPV: SetFlip(true, value); break;
    case PR_CAPTUREMASK: capture_mask_ = value; break;
    case PR_POSZOOMED:
      TMiraControl::SetFlagProp(index, value);
      // Measuring in parent pixels changes the size, so it is recomputed at the next Update.
      size_dirty_ = true;
      break;
    default: TMiraControl::SetFlagProp(index, value);
  }
}

void TMiraCustomImage::SetZoom(bool vertical, int32_t z) {
  int32_t& field = vertical ? zoom_y_ : zoom_x_;
  if (z == field) return;
  Invalidate();
  // Zero or negative zooms are stored as 1 so that later divisions by the zoom stay defined; the
  // early return compares the raw value, so setting 0 twice invalidates again each time.
  field = z <= 0 ? 1 : z;
  size_dirty_ = true;
  // Children placed on the picture's pixels follow its scale.
  for (TMiraControl* c : Children())
    if (auto* image = dynamic_cast<TMiraCustomImage*>(c); image && image->PosZoomed()) image->size_dirty_ = true;
}

void TMiraCustomImage::SetFlip(bool vertical, bool on) {
  bool& field = vertical ? flip_v_ : flip_h_;
  if (field == on) return;
  Invalidate();
  field = on;
  // A flip moves the measuring origin in MeasureSize, so the size can change; invalidating before
  // and after repaints both the old and the new area.
  RecomputeSize();
  Invalidate();
  PositionChanged();
}

// ---- sizing --------------------------------------------------------------------------------

int32_t TMiraCustomImage::MeasureSize(bool vertical) {
  // Returns one axis of the displayed size: normally the surface size times zoom/256, but for a
  // qualifying PosZoomed child, the span it covers in the parent's displayed pixels.
  TCustomDIBX* own = GetDrawSurface();
  const int64_t osize = vertical ? own->Height() : own->Width();
  const int32_t zoom = vertical ? zoom_y_ : zoom_x_;
  TMiraControl* parent = GetParent();
  TCustomDIBX* ps = nullptr;
  // Needs PosZoomed, a parent that is not its own base, a parent draw surface (assigned to ps
  // inside the condition) and an equal zoom on this axis.
  if (PosZoomed() && parent && static_cast<TMiraControl*>(parent->GetBase()) != parent &&
      (ps = parent->GetDrawSurface()) && zoom == parent->GetIntProp(vertical ? PR_ZOOMY : PR_ZOOMX)) {
    // Measured in the parent's displayed pixels, where the placement of such children lands.
    const int64_t psize = vertical ? ps->Height() : ps->Width();
    const int64_t pdim = vertical ? parent->Height() : parent->Width();
    // d is the number of parent source pixels per displayed pixel in 16.16; for example, a
    // 100-pixel surface shown 200 wide gives 32768.
    const int64_t d = pdim > 0 ? std::llrint(65536.0 * (double(psize) / double(pdim))) : 0;
    if (d > 0) {
      const int64_t start = int64_t(vertical ? Top() : Left()) - (vertical ? OffsetY() : OffsetX());
      const bool flip = vertical ? flip_v_ : flip_h_;
      const int64_t from = (flip ? psize - start - osize : start) * 65536;
      const int64_t to = (flip ? psize - start : osize + start) * 65536;
      // The start is rounded to nearest and the end rounded up. Example: d 32768, start 3, osize 5
      // gives from 196608/32768 = 6 and to 524288/32768 = 16, so the size is 10.
      int64_t a = from / d, b = to / d;
      if (from % d > 32767) ++a;
      if (to % d > 0) ++b;
      return Clamp32(b - a);
    }
  }
  // Plain zoom: a 100-pixel surface at zoom 384 measures 150; Clamp32 keeps large products within
  // int32.
  return Clamp32(osize * zoom / 256);
}

void TMiraCustomImage::RecomputeSize() {
  // When SizeFollowsSurface is false, the stored Width and Height are kept as they are.
  if (!SizeFollowsSurface()) return;
  // Checked before measuring so that a control with no picture is not sized from its 1 x 1 own
  // surface.
  if (!HasSource() && !shared_) return StoreSize(0, 0);
  StoreSize(MeasureSize(false), MeasureSize(true));
}

bool TMiraCustomImage::Update(int32_t frame_ms) {
  const bool scrap = TMiraControl::Update(frame_ms);
  if (size_dirty_) {
    // Cleared before recomputing; the invalidations on both sides repaint the area before and
    // after the resize.
    size_dirty_ = false;
    Invalidate();
    RecomputeSize();
    Invalidate();
  }
  return scrap;
}

// ---- drawing -------------------------------------------------------------------------------

bool TMiraCustomImage::GetRotationOrigin(TPoint& centre, TPoint& pivot) {
  TCustomDIBX* src = GetDrawSurface();
  centre = GetScreenPoint();
  // A flip mirrors the pivot inside the source, so rotation stays about the same visible point;
  // for example, width 64 with offset 10 flipped gives 53.
  pivot.X = flip_h_ ? Clamp32(int64_t(src->Width()) - OffsetX() - 1) : OffsetX();
  pivot.Y = flip_v_ ? Clamp32(int64_t(src->Height()) - OffsetY() - 1) : OffsetY();
  return true;
}

TRect TMiraCustomImage::RotatedRect() {
  TCustomDIBX* src = GetDrawSurface();
  TPoint c, p;
  GetRotationOrigin(c, p);
  // Computes the screen bounds of the whole source, rotated by angle_ and scaled by both zooms
  // about the pivot from GetRotationOrigin.
  return src->RotatedBounds(c.X, c.Y, p.X, p.Y, angle_, Rect(0, 0, src->Width(), src->Height()), zoom_x_, zoom_y_,
                            src->Width(), src->Height(), false, false);
}

TRect TMiraCustomImage::PaintBounds() {
  const TRect b = GetBoundsRect();
  // A rotated image can reach outside its layout rectangle, so the union covers both.
  return angle_ != 0 ? Union(b, RotatedRect()) : b;
}

void TMiraCustomImage::Invalidate() {
  if (angle_ == 0) return TMiraControl::Invalidate();
  if (GetVisible()) InvalidateScreenRect(RotatedRect());
}

void TMiraCustomImage::Draw() {
  TCustomDIBX* src = GetDrawSurface();
  if (!src || src->IsEmpty()) return;
  DrawImage();
  TMiraControl::Draw();
}

void TMiraCustomImage::DrawImage() {
  TCustomDIBX* target = GetSurface();
  TCustomDIBX* src = GetDrawSurface();
  // An alpha below 1 or an empty size draws nothing.
  if (!target || alpha_ < 1 || Width() < 1 || Height() < 1) return;
  const int32_t x = GetScreenX(), y = GetScreenY();
  const TRect whole = Rect(0, 0, src->Width(), src->Height());
  const bool keyed = src->ColorKey != -1;
  TCustomDIBX* mask = Mask();
  // The rotated draw applies zoom and flips itself, so the size-based branches below are not
  // reached.
  if (angle_ != 0) {
    TPoint c, p;
    GetRotationOrigin(c, p);
    if (mask)
      target->DrawRotateMask(c.X, c.Y, zoom_x_, zoom_y_, src, whole, p.X, p.Y, angle_, flip_h_, flip_v_, mask, alpha_);
    else target->DrawRotate(c.X, c.Y, zoom_x_, zoom_y_, src, whole, p.X, p.Y, angle_, keyed, flip_h_, flip_v_, alpha_);
    return;
  }
  // At source size the blits are direct: alpha 0..254 blends, 255 is opaque, and above 255 adds
  // with strength alpha-256, so alpha 300 adds at 44.
  if (Width() == src->Width() && Height() == src->Height()) {
    if (alpha_ <= 254) {
      if (mask) target->DrawAlphaMask(x, y, src, whole, flip_h_, flip_v_, mask, alpha_);
      else target->DrawAlpha(x, y, src, whole, keyed, flip_h_, flip_v_, alpha_);
    } else if (alpha_ == 255) {
      if (mask) target->DrawMask(x, y, src, whole, flip_h_, flip_v_, mask);
      else target->Draw(x, y, src, whole, keyed, flip_h_, flip_v_);
    } else {
      if (mask) target->DrawAddMask(x, y, src, whole, flip_h_, flip_v_, mask, alpha_ - 256);
      else target->DrawAdd(x, y, src, whole, keyed, flip_h_, flip_v_, alpha_ - 256);
    }
    return;
  }
  // Any other size stretches the whole source over Width x Height; alpha 255 goes through the
  // blended stretch, and values above 255 are additive.
  const TRect dest = BoundsRect(x, y, Width(), Height());
  if (alpha_ <= 255) {
    if (mask) target->StretchDrawMask(dest, src, whole, flip_h_, flip_v_, mask, alpha_);
    else target->StretchDraw(dest, src, whole, keyed, flip_h_, flip_v_, alpha_);
  } else {
    if (mask) target->StretchDrawAddMask(dest, src, whole, flip_h_, flip_v_, mask, alpha_ - 256);
    else target->StretchDrawAdd(dest, src, whole, keyed, flip_h_, flip_v_, alpha_ - 256);
  }
}

// ---- hit test ------------------------------------------------------------------------------

TMiraControl* TMiraCustomImage::HitTest(TPoint p, uint32_t mask) {
  if (!GetVisible()) return nullptr;
  if (!Contains(angle_ != 0 ? RotatedRect() : GetBoundsRect(), p)) return nullptr;
  const std::vector<TMiraControl*>& children = Children();
  // Children are tried from the last in the list, the topmost, and a child hit takes precedence
  // over this control.
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (TMiraControl* hit = (*it)->HitTest(p, mask)) return hit;
  // IgnoreMouse selects one bit of mask; a value above 7 or a clear bit lets the pointer through
  // this control, although its children stay hittable.
  if (IgnoreMouse() > 7 || (mask >> IgnoreMouse() & 1) == 0) return nullptr;
  // With capture_mask_, only pixels where the mask is opaque enough count as hits.
  if (capture_mask_ && Mask() && !MaskHit(p)) return nullptr;
  return this;
}

// True when the mask is opaque enough (above 127) at the source pixel under p.
bool TMiraCustomImage::MaskHit(TPoint p) {
  TCustomDIBX* src = GetDrawSurface();
  TCustomDIBX* m = Mask();
  int64_t sx, sy;
  if (angle_ != 0) {
    // A non-positive zoom has no inverse, so the point misses.
    if (zoom_x_ <= 0 || zoom_y_ <= 0) return false;
    // Back through the rotation with the drawing's own 16.16 steps, so that a point hits exactly
    // the source pixel drawn there.
    TPoint c, pivot;
    GetRotationOrigin(c, pivot);
    // angle_ counts 256ths of a turn; for example, 64 is a quarter turn.
    const double theta = angle_ * 2.0 * M_PI / 256.0;
    const double cs = std::cos(theta), sn = std::sin(theta), zx = zoom_x_ / 256.0, zy = zoom_y_ / 256.0;
    // These are the source steps per screen pixel along a column and along a row, divided by the
    // zoom, in 16.16.
    const int64_t col_dx = int64_t(cs / zx * 65536.0), col_dy = int64_t(-sn / zy * 65536.0);
    const int64_t row_dx = int64_t(sn / zx * 65536.0), row_dy = int64_t(cs / zy * 65536.0);
    const int64_t dx = int64_t(p.X) - c.X, dy = int64_t(p.Y) - c.Y;
    const int64_t ax = int64_t(pivot.X) * 65536 + dx * col_dx + dy * row_dx;
    const int64_t ay = int64_t(pivot.Y) * 65536 + dx * col_dy + dy * row_dy;
    // Negative coordinates lie before the source and miss; checking first also keeps the shift
    // from rounding them down.
    if (ax < 0 || ay < 0) return false;
    sx = ax >> 16;
    sy = ay >> 16;
  } else {
    const int64_t dx = int64_t(p.X) - GetScreenX(), dy = int64_t(p.Y) - GetScreenY();
    // An explicit size leaves the zoom at 0: the picture is stretched over Width x Height then.
    sx = zoom_x_ > 0 ? dx * 256 / zoom_x_ : (Width() > 0 ? dx * src->Width() / Width() : 0);
    sy = zoom_y_ > 0 ? dy * 256 / zoom_y_ : (Height() > 0 ? dy * src->Height() / Height() : 0);
  }
  // Flips mirror the source coordinate after the mapping, as the drawing mirrors the picture.
  if (flip_h_) sx = int64_t(src->Width()) - 1 - sx;
  if (flip_v_) sy = int64_t(src->Height()) - 1 - sy;
  if (sx < 0 || sy < 0 || sx >= m->Width() || sy >= m->Height()) return false;
  return m->GetPixel(int(sx), int(sy)) > 127;
}

// ---- record --------------------------------------------------------------------------------

void TMiraCustomImage::SaveToStream(TStream& s) const {
  TMiraControl::SaveToStream(s);
  // The field order is the record format, with zoom_y_ last after the flags; LoadFromStream must
  // read in the same order.
  StreamWriteInt(s, alpha_);
  StreamWriteInt(s, zoom_x_);
  StreamWriteInt(s, angle_);
  StreamWriteBool(s, flip_h_);
  StreamWriteBool(s, flip_v_);
  StreamWriteBool(s, capture_mask_);
  StreamWriteInt(s, zoom_y_);
}

void TMiraCustomImage::LoadFromStream(TStream& s, int32_t version) {
  TMiraControl::LoadFromStream(s, version);
  alpha_ = StreamReadInt(s);
  zoom_x_ = StreamReadInt(s);
  angle_ = StreamReadInt(s);
  flip_h_ = StreamReadBool(s);
  flip_v_ = StreamReadBool(s);
  capture_mask_ = StreamReadBool(s);
  // Records before version 104 hold one zoom, which is used for both axes.
  zoom_y_ = version >= 104 ? StreamReadInt(s) : zoom_x_;
}

}  // namespace mira
