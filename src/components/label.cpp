/*
 * Lays out and draws a caption of several lines. Rebuild measures every character's advance with
 * the glyph manager. It sizes the text to the widest line and to the line count times (font height
 * + line space), and sizes the control to that text scaled by zoom. It then renders the glyphs
 * into a colour surface and an 8-bit coverage surface and records each line's inked rectangle.
 * Draw blends from those surfaces: line by line by coverage at 1:1, stretched at other sizes,
 * rotated when Turn is non-zero. Layout properties call Rebuild; alpha, angle, flips and zoom only
 * invalidate or resize. The record keeps one fixed field order, and fields after the text are read
 * only past version 103.
 */
#include "components/label.h"

#include <algorithm>
#include <cmath>

#include "common/cp932.h"
#include "data/encodings.h"
#include "data/stream_check.h"
#include "scene/mira_base_list.h"
#include "text/font_pixel.h"

namespace mira {

namespace {

// Set for every label at once by SetGlyphs; while it is null, the shared instance serves.
TFontPixelManager* g_glyphs = nullptr;
TFontPixelManager& Glyphs() { return g_glyphs ? *g_glyphs : TFontPixelManager::Instance(); }

TRect Join(const TRect& a, const TRect& b) {
  // An empty rectangle acts as nothing, so a line's box starts as the first inked glyph's
  // rectangle.
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom));
}

// A text size of 0 or less (lines of negative height) gives the control no size at all.
int32_t ZoomedSize(int32_t size, int32_t zoom) { return size <= 0 ? 0 : Clamp32(int64_t(size) * zoom / 256); }

uint16_t CodeAt(const std::string& s, size_t i, size_t len) {
  // A two-byte character puts its lead byte high: the bytes 0x81 0x40 give 0x8140.
  return len == 2 ? uint16_t(uint8_t(s[i]) << 8 | uint8_t(s[i + 1])) : uint8_t(s[i]);
}

}  // namespace

// Each of CR LF, CR and LF ends a line, and empty lines inside the text are kept. A trailing break
// adds no empty last line: "a\n\nb" gives {"a", "", "b"}, "a\r\nb\n" gives {"a", "b"}, and empty
// text gives no lines.
std::vector<std::string> SplitCaptionLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

TMiraLabel::TMiraLabel(TMiraBaseList* scene) : TMiraControl(scene), font_name_("ＭＳ Ｐゴシック") {
  coverage_.SetBitCount(8);
}

void TMiraLabel::SetGlyphs(TFontPixelManager* glyphs) { g_glyphs = glyphs; }

std::string TMiraLabel::GetText() const {
  std::string out;
  // The lines are joined again with CR LF, so SetText compares text written with bare LF as
  // different and rebuilds.
  for (size_t i = 0; i < lines_.size(); ++i) out += (i ? "\r\n" : "") + lines_[i];
  return out;
}

void TMiraLabel::SetText(const std::string& s) {
  if (s == GetText()) return;
  lines_ = SplitCaptionLines(s);
  Rebuild();
}

void TMiraLabel::FreeSurfaces() {
  surface_.Release();
  coverage_.Release();
}

// A character's advance below 1 counts as 1, so that every character has a cell to draw in.
void TMiraLabel::Rebuild() {
  TFontPixelManager& glyphs = Glyphs();
  // Quality is set on the shared manager before the measuring, so measuring and rendering use the
  // same glyphs.
  glyphs.SetQuality(antialias_ ? 3 : 0);
  const std::string face = font_name_.empty() ? std::string("ＭＳ ゴシック") : font_name_;
  const int32_t size = ClampGlyphSize(font_height_);
  // The first pass stores each advance and each line width. The drawing pass reuses them, so
  // placement matches the measured size exactly.
  std::vector<std::vector<int32_t>> advances(lines_.size());
  std::vector<int64_t> widths(lines_.size(), 0);
  int64_t text_w = 0;
  for (size_t n = 0; n < lines_.size(); ++n) {
    const std::string& line = lines_[n];
    for (size_t i = 0; i < line.size();) {
      const size_t len = CharLen(line, i);
      const TFontPixel& g = glyphs.GlyphFor(CodeAt(line, i, len), face, size, font_style_);
      const int32_t adv = std::max(1, g.Width + g.LeftOffset + g.RightExtra);
      advances[n].push_back(adv);
      widths[n] += adv;
      i += len;
    }
    text_w = std::max(text_w, widths[n]);
  }
  // Every line takes font height + line space: 3 lines at height 16 and space 4 need 60 pixels.
  const int64_t text_h = (int64_t(font_height_) + line_space_) * int64_t(lines_.size());
  text_w_ = Clamp32(text_w);
  text_h_ = Clamp32(text_h);
  Invalidate();
  // The surfaces stay at text size while the control takes the zoomed size: text 120 wide at zoom
  // 128 makes the control 60 wide.
  SetBounds(Left(), Top(), ZoomedSize(text_w_, zoom_x_), ZoomedSize(text_h_, zoom_y_));
  line_rects_.clear();
  // A caption without height or width (or too large to hold) frees its surfaces: nothing stale
  // is drawn.
  if (text_w_ <= 0 || text_h_ <= 0 || int64_t(text_w_) * text_h_ > kMaxSurfacePixels) {
    FreeSurfaces();
    Invalidate();
    return;
  }
  // The colour surface uses the owner's bit depth, 32 without an owner. Surfaces are resized only
  // when the size or depth differs.
  const int bits = Owner() ? Owner()->BitCount() : 32;
  if (surface_.Width() != text_w_ || surface_.Height() != text_h_ || surface_.BitCount() != bits)
    surface_.SetSize(text_w_, text_h_, bits);
  if (coverage_.Width() != text_w_ || coverage_.Height() != text_h_ || coverage_.BitCount() != 8)
    coverage_.SetSize(text_w_, text_h_, 8);
  // Coverage is cleared on every rebuild, because rendering only adds ink to it.
  coverage_.Fill(0);
  const uint32_t color = uint32_t(surface_.ColorToPixel(font_color_));
  const TRect whole = Rect(0, 0, text_w_, text_h_);
  for (size_t n = 0; n < lines_.size(); ++n) {
    const std::string& line = lines_[n];
    const int64_t y = int64_t(n) * (int64_t(font_height_) + line_space_);
    int64_t x = halign_ == 0 ? 0 : halign_ == 1 ? (text_w - widths[n]) / 2 : text_w - widths[n];
    TRect ink_line{};
    size_t k = 0;
    for (size_t i = 0; i < line.size(); ++k) {
      const size_t len = CharLen(line, i);
      const TFontPixel& g = glyphs.GlyphFor(CodeAt(line, i, len), face, size, font_style_);
      TRect ink{};
      // Each glyph gets a cell one advance wide and one font height tall. The two flags tell
      // RenderGlyph whether the character starts or ends the line.
      g.RenderGlyph(&surface_, &coverage_, BoundsRect(Clamp32(x), Clamp32(y), advances[n][k], font_height_), 0, 0,
                    i == 0, i + len >= line.size(), color, 0, 0, ink);
      if (!ink.Empty()) ink_line = Join(ink_line, ink);
      x += advances[n][k];
      i += len;
    }
    // Ink is clipped to the surface, and only lines with ink get a rectangle, so blank lines draw
    // nothing.
    ink_line = Intersect(ink_line, whole);
    if (!ink_line.Empty()) line_rects_.push_back(ink_line);
  }
  Invalidate();
}

// ---- geometry and drawing ------------------------------------------------------------------

bool TMiraLabel::GetRotationOrigin(TPoint& centre, TPoint& pivot) {
  centre = GetScreenPoint();
  // A flip mirrors the pivot: on a surface 100 wide with offset 10, flip_h_ puts it at 89.
  pivot.X = flip_h_ ? Clamp32(int64_t(surface_.Width()) - OffsetX() - 1) : OffsetX();
  pivot.Y = flip_v_ ? Clamp32(int64_t(surface_.Height()) - OffsetY() - 1) : OffsetY();
  return true;
}

TRect TMiraLabel::GetBoundsRect() {
  // Unrotated labels use the control rectangle. Rotated ones use the bounds of the zoomed surface
  // turned about the pivot.
  if (Turn() == 0 || surface_.IsEmpty()) return TMiraControl::GetBoundsRect();
  TPoint c, p;
  GetRotationOrigin(c, p);
  return surface_.RotatedBounds(c.X, c.Y, p.X, p.Y, Turn(), Rect(0, 0, surface_.Width(), surface_.Height()), zoom_x_,
                                zoom_y_, surface_.Width(), surface_.Height(), false, false);
}

void TMiraLabel::Invalidate() {
  // A rotated label invalidates its rotated bounds, and only while it is visible.
  if (Turn() == 0) return TMiraControl::Invalidate();
  if (GetVisible()) InvalidateScreenRect(GetBoundsRect());
}

void TMiraLabel::Draw() {
  TCustomDIBX* target = GetSurface();
  // Without a target, text, positive alpha or a surface, only the base class draws (children
  // included).
  if (target && !lines_.empty() && alpha_ > 0 && !surface_.IsEmpty()) {
    const TRect whole = Rect(0, 0, surface_.Width(), surface_.Height());
    if (Turn() != 0) {
      TPoint c, p;
      GetRotationOrigin(c, p);
      target->DrawRotateMask(c.X, c.Y, zoom_x_, zoom_y_, &surface_, whole, p.X, p.Y, Turn(), flip_h_, flip_v_,
                             &coverage_, alpha_);
    } else if (Width() == text_w_ && Height() == text_h_) {
      // Coverage blending knows 0..255: a stronger alpha draws as 255.
      const int32_t x = GetScreenX(), y = GetScreenY();
      const uint32_t px = uint32_t(target->ColorToPixel(font_color_));
      // Only the inked rectangles are blended, each at its own place inside the text.
      for (const TRect& r : line_rects_)
        target->DrawCoverage(Clamp32(int64_t(x) + r.Left), Clamp32(int64_t(y) + r.Top), &coverage_, r, false, false, px,
                             std::min(alpha_, 255));
    } else if (Width() > 0 && Height() > 0) {
      const TRect dest = BoundsRect(GetScreenX(), GetScreenY(), Width(), Height());
      // Alpha up to 255 blends; above it the surface is added with alpha - 256, so 300 adds at 44.
      if (alpha_ <= 255) target->StretchDrawMask(dest, &surface_, whole, flip_h_, flip_v_, &coverage_, alpha_);
      else target->StretchDrawAddMask(dest, &surface_, whole, flip_h_, flip_v_, &coverage_, alpha_ - 256);
    }
  }
  TMiraControl::Draw();
}

TMiraControl* TMiraLabel::HitTest(TPoint p, uint32_t mask) {
  if (!GetVisible()) return nullptr;
  const TRect bounds = GetBoundsRect();
  TPoint q = p;
  if (Turn() != 0) {
    const TPoint c = GetScreenPoint();
    // Turn counts 256ths of a full turn (64 is a quarter turn). The point is turned back by that
    // angle about the screen point before the bounds test.
    const double phi = -double(Turn()) * M_PI / 128.0;
    const double dx = double(p.X) - c.X, dy = double(p.Y) - c.Y;
    q.X = Clamp32(int64_t(std::nearbyint(c.X + dx * std::cos(phi) - dy * std::sin(phi))));
    q.Y = Clamp32(int64_t(std::nearbyint(c.Y + dx * std::sin(phi) + dy * std::cos(phi))));
  }
  if (!Contains(bounds, q.X, q.Y)) return nullptr;
  // IgnoreMouse picks one bit of mask, and values above 7 never hit the label itself. Children are
  // tried from last to first with the unturned point, and a child's hit wins even when the label
  // ignores the mouse.
  TMiraControl* result = IgnoreMouse() <= 7 && (mask >> IgnoreMouse() & 1) ? this : nullptr;
  const std::vector<TMiraControl*>& children = Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (TMiraControl* hit = (*it)->HitTest(p, mask)) return hit;
  return result;
}

// ---- properties ----------------------------------------------------------------------------

int32_t TMiraLabel::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_FONTHEIGHT: return font_height_;
    case PR_FONTSTYLE: return font_style_;
    case PR_FONTCOLOR: return font_color_;
    case PR_LINESPACE: return line_space_;
    case PR_HALIGN: return halign_;
    case PR_ALPHA: return alpha_;
    case PR_ANGLE: return angle_;
    case PR_ZOOMX: return zoom_x_;
    case PR_ZOOMY: return zoom_y_;
    default: return TMiraControl::GetIntProp(index);
  }
}

void TMiraLabel::SetIntProp(int32_t index, int32_t value) {
  switch (index) {
    case PR_FONTHEIGHT:
      // Layout properties rebuild only when the value changes.
      if (font_height_ != value) font_height_ = value, Rebuild();
      break;
    case PR_FONTSTYLE:
      if (font_style_ != uint8_t(value)) font_style_ = uint8_t(value), Rebuild();
      break;
    case PR_FONTCOLOR:
      if (font_color_ != value) font_color_ = value, Rebuild();
      break;
    case PR_LINESPACE:
      if (line_space_ != value) line_space_ = value, Rebuild();
      break;
    case PR_HALIGN:
      if (halign_ != uint8_t(value)) halign_ = uint8_t(value), Rebuild();
      break;
    case PR_ALPHA:
      if (alpha_ != value) alpha_ = value, Invalidate();
      break;
    case PR_ANGLE:
      // Invalidating before and after the change repaints both the old turned area and the new
      // one.
      Invalidate();
      angle_ = value;
      Invalidate();
      break;
    case PR_ZOOMX: case PR_ZOOMY: {
      int32_t& zoom = index == PR_ZOOMX ? zoom_x_ : zoom_y_;
      if (zoom == value) return;
      Invalidate();
      // A zoom below 1 is stored as 1. Only the matching dimension is resized, from the unzoomed
      // text size.
      zoom = std::max(1, value);
      if (index == PR_ZOOMX) TMiraControl::SetIntProp(PR_WIDTH, ZoomedSize(text_w_, zoom_x_));
      else TMiraControl::SetIntProp(PR_HEIGHT, ZoomedSize(text_h_, zoom_y_));
      Invalidate();
      break;
    }
    default: TMiraControl::SetIntProp(index, value);
  }
}

bool TMiraLabel::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_ANTIALIAS: return antialias_;
    case PR_FLIPH: return flip_h_;
    case PR_FLIPV: return flip_v_;
    case PR_REPEAT: return repeat_;
    case PR_AUTOSCRAP: return autoscrap_;
    case PR_PAUSED: return paused_;
    default: return TMiraControl::GetFlagProp(index);
  }
}

void TMiraLabel::SetFlagProp(int32_t index, bool value) {
  switch (index) {
    case PR_ANTIALIAS:
      if (antialias_ != value) antialias_ = value, Rebuild();
      break;
    case PR_FLIPH: case PR_FLIPV: {
      bool& flip = index == PR_FLIPH ? flip_h_ : flip_v_;
      if (flip != value) flip = value, Invalidate();
      break;
    }
    case PR_REPEAT:
      repeat_ = value;
      // Switching repeat on restarts a motion that has stopped playing.
      if (value && GetMotion() && !GetMotion()->Playing()) RestartMotion();
      break;
    case PR_AUTOSCRAP: autoscrap_ = value; break;
    case PR_PAUSED: paused_ = value; break;
    default: TMiraControl::SetFlagProp(index, value);
  }
}

std::string TMiraLabel::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_TEXT: return GetText();
    case PR_FONTNAME: return font_name_;
    case PR_SOURCE: return source_;
    case PR_ONPLAYEND: return on_play_end_;
    case PR_ONIDLE: return on_idle_;
    default: return TMiraControl::GetStrProp(index);
  }
}

void TMiraLabel::SetStrProp(int32_t index, const std::string& value) {
  switch (index) {
    case PR_TEXT: SetText(value); break;
    case PR_FONTNAME:
      if (font_name_ != value) font_name_ = value, Rebuild();
      break;
    case PR_SOURCE:
      if (value == source_) break;
      source_ = value;
      // A new source always detaches the old motion; only a motion file loads a new one.
      DetachMotion();
      if (IsMotionFile(source_)) LoadMotion(source_);
      break;
    case PR_ONPLAYEND: on_play_end_ = value; break;
    case PR_ONIDLE: on_idle_ = value; break;
    default: TMiraControl::SetStrProp(index, value);
  }
}

// ---- record --------------------------------------------------------------------------------

void TMiraLabel::SaveToStream(TStream& s) const {
  // The order here must match LoadFromStream field for field. Style and alignment are single
  // bytes.
  TMiraControl::SaveToStream(s);
  StreamWriteStr(s, font_name_);
  StreamWriteInt(s, font_height_);
  StreamWriteInt(s, line_space_);
  s.Write(&font_style_, 1);
  StreamWriteInt(s, alpha_);
  StreamWriteInt(s, font_color_);
  s.Write(&halign_, 1);
  for (bool b : {antialias_, flip_h_, flip_v_}) StreamWriteBool(s, b);
  StreamWriteInt(s, angle_);
  StreamWriteInt(s, zoom_x_);
  StreamWriteStr(s, GetText());
  StreamWriteStr(s, on_idle_);
  StreamWriteStr(s, source_);
  StreamWriteBool(s, repeat_);
  StreamWriteBool(s, autoscrap_);
  StreamWriteStr(s, on_play_end_);
  StreamWriteBool(s, paused_);
  StreamWriteInt(s, zoom_y_);
}

void TMiraLabel::LoadFromStream(TStream& s, int32_t version) {
  TMiraControl::LoadFromStream(s, version);
  font_name_ = CheckedReadStr(s);
  font_height_ = CheckedReadInt(s);
  line_space_ = CheckedReadInt(s);
  font_style_ = CheckedReadByte(s);
  alpha_ = CheckedReadInt(s);
  font_color_ = CheckedReadInt(s);
  halign_ = CheckedReadByte(s);
  // Flags are read as bytes, and any non-zero byte counts as true.
  for (bool* b : {&antialias_, &flip_h_, &flip_v_}) *b = CheckedReadByte(s) != 0;
  angle_ = CheckedReadInt(s);
  // Zoom is held to at least 1, as SetIntProp holds it.
  zoom_x_ = std::max(1, CheckedReadInt(s));
  const std::string text = CheckedReadStr(s);
  // Records of version 103 or below end after the text, and the later fields keep their current
  // values.
  if (version > 103) {
    on_idle_ = CheckedReadStr(s);
    source_ = CheckedReadStr(s);
    repeat_ = CheckedReadByte(s) != 0;
    autoscrap_ = CheckedReadByte(s) != 0;
    on_play_end_ = CheckedReadStr(s);
    paused_ = CheckedReadByte(s) != 0;
    zoom_y_ = std::max(1, CheckedReadInt(s));
  }
  // Layout waits until every field is read, since it depends on font, height, spacing, style and
  // alignment; the motion loads last.
  lines_ = SplitCaptionLines(text);
  Rebuild();
  if (IsMotionFile(source_)) LoadMotion(source_);
}

}  // namespace mira
