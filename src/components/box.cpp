/*
 * Draws the box's border and fill and stores its properties and record. Alpha chooses how it
 * draws: 1 to 254 blends, 255 copies, and 256 to 511 adds, with the colour first dimmed by
 * PixelOf. Any other alpha draws nothing. Property accessors handle the box's own indexes and pass
 * the rest to TMiraControl. The stream methods write and read the same fields in the same order
 * after the base record.
 */
#include "components/box.h"

#include "data/encodings.h"
#include "data/stream.h"
#include "graphics/dibx.h"

namespace mira {

uint32_t TMiraBox::PixelOf(TCustomDIBX& target, int32_t color) const {
  // Additive strength is alpha - 256, applied to each byte as c * k / 256. Alpha 384 gives k 128,
  // so a byte of 200 becomes 100 and 0xFFFFFF becomes 0x7F7F7F.
  if (alpha_ >= 256) {
    const uint32_t k = uint32_t(alpha_ - 256), c = uint32_t(color);
    const uint32_t r = (c & 0xFF) * k >> 8, g = (c >> 8 & 0xFF) * k >> 8, b = (c >> 16 & 0xFF) * k >> 8;
    color = int32_t(r | g << 8 | b << 16);
  }
  return uint32_t(target.ColorToPixel(color));
}

void TMiraBox::Draw() {
  TCustomDIBX* target = GetSurface();
  // With no surface, or with alpha outside 1..511, Draw returns before drawing anything, the base
  // Draw included.
  if (!target || alpha_ <= 0 || alpha_ >= 512) return;
  const TRect r = GetBoundsRect();
  const int32_t bw = border_width_;
  // A negative border colour, or a width of 0 or less, draws no border.
  if (bw > 0 && border_color_ >= 0) {
    const uint32_t px = PixelOf(*target, border_color_);
    if (alpha_ == 255) target->FrameRect(r, bw, px);
    else if (alpha_ <= 254) target->FrameRectAlpha(r, bw, px, alpha_);
    else target->FrameRectAdd(r, bw, px);
  }
  if (Color() >= 0) {
    TRect inner = r;
    // The fill sits inside the border. A 100 x 50 box with border 5 gets a 90 x 40 fill starting 5
    // pixels in from the left and top.
    if (bw > 0) inner = BoundsRect(r.Left + bw, r.Top + bw, Width() - 2 * bw, Height() - 2 * bw);
    const uint32_t px = PixelOf(*target, Color());
    // A border at least half the box wide leaves an empty inner rectangle, and then the fill is
    // skipped.
    if (!inner.Empty()) {
      if (alpha_ == 255) target->FillRect(inner, px);
      else if (alpha_ <= 254) target->FillRectAlpha(inner, px, alpha_);
      else target->FillRectAdd(inner, px);
    }
  }
  TMiraControl::Draw();
}

int32_t TMiraBox::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_BORDERWIDTH: return border_width_;
    case PR_BORDERCOLOR: return border_color_;
    case PR_ALPHA: return alpha_;
    default: return TMiraControl::GetIntProp(index);
  }
}

void TMiraBox::SetIntProp(int32_t index, int32_t value) {
  switch (index) {
    case PR_BORDERWIDTH: ChangeVisual(border_width_, value); break;
    case PR_BORDERCOLOR: ChangeVisual(border_color_, value); break;
    case PR_ALPHA: ChangeVisual(alpha_, value); break;
    default: TMiraControl::SetIntProp(index, value);
  }
}

bool TMiraBox::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_REPEAT: return repeat_;
    case PR_AUTOSCRAP: return autoscrap_;
    case PR_PAUSED: return paused_;
    default: return TMiraControl::GetFlagProp(index);
  }
}

void TMiraBox::SetFlagProp(int32_t index, bool value) {
  switch (index) {
    case PR_REPEAT: repeat_ = value; break;
    case PR_AUTOSCRAP: autoscrap_ = value; break;
    case PR_PAUSED: paused_ = value; break;
    default: TMiraControl::SetFlagProp(index, value);
  }
}

std::string TMiraBox::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_SOURCE: return source_;
    case PR_ONIDLE: return on_idle_;
    case PR_ONPLAYEND: return on_play_end_;
    default: return TMiraControl::GetStrProp(index);
  }
}

// A box's source is a film that moves it.
void TMiraBox::SetStrProp(int32_t index, const std::string& value) {
  switch (index) {
    case PR_SOURCE:
      // Setting the same source again keeps the current film. A motion file is loaded, and any
      // other name detaches the film.
      if (value == source_) break;
      source_ = value;
      if (IsMotionFile(source_)) LoadMotion(source_);
      else DetachMotion();
      break;
    case PR_ONIDLE: on_idle_ = value; break;
    case PR_ONPLAYEND: on_play_end_ = value; break;
    default: TMiraControl::SetStrProp(index, value);
  }
}

// LoadFromStream reads these fields in exactly this order, so the two must change together.
void TMiraBox::SaveToStream(TStream& s) const {
  TMiraControl::SaveToStream(s);
  StreamWriteInt(s, border_width_);
  StreamWriteInt(s, border_color_);
  StreamWriteInt(s, alpha_);
  StreamWriteStr(s, on_idle_);
  StreamWriteStr(s, source_);
  StreamWriteBool(s, repeat_);
  StreamWriteBool(s, autoscrap_);
  StreamWriteStr(s, on_play_end_);
  StreamWriteBool(s, paused_);
  StreamWriteBool(s, TMiraControl::GetFlagProp(PR_ANIPAUSED));
}

void TMiraBox::LoadFromStream(TStream& s, int32_t version) {
  TMiraControl::LoadFromStream(s, version);
  border_width_ = StreamReadInt(s);
  border_color_ = StreamReadInt(s);
  alpha_ = StreamReadInt(s);
  // Records of version 103 or earlier end after alpha, and the later fields keep the values the
  // box already had.
  if (version <= 103) return;
  on_idle_ = StreamReadStr(s);
  source_ = StreamReadStr(s);
  if (IsMotionFile(source_)) LoadMotion(source_);
  repeat_ = StreamReadBool(s);
  autoscrap_ = StreamReadBool(s);
  on_play_end_ = StreamReadStr(s);
  paused_ = StreamReadBool(s);
  TMiraControl::SetFlagProp(PR_ANIPAUSED, StreamReadBool(s));
}

}  // namespace mira
