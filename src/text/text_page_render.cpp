// A page's pixels: characters (with ruby) rendered once into the word's coverage and colour
// surfaces, then composited onto the target with each glyph's alpha.
#include <algorithm>
#include <cmath>

#include "common/cp932.h"
#include "text/decoration.h"
#include "text/font_pixel.h"
#include "text/markup_word.h"
#include "text/text_page.h"

namespace mira {

namespace {

// Page surfaces stay within what one picture of the player may take.
constexpr int32_t kMaxPageSide = 8192;
// 16 << 20 is 16,777,216 pixels.
constexpr int64_t kMaxPageArea = int64_t(16) << 20;

// An empty rectangle is ignored, so it does not pull the union out to the origin.
TRect Union(const TRect& a, const TRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

// A character's resolved look: each field is the decoration's value or else the word's default.
struct TCharLook {
  std::string Face;
  int32_t Size = 0;
  uint8_t Style = 0;
  int32_t TextColor = 0, BorderColor = 0, ShadowColor = 0;
  int32_t Border = 0, Shadow = 0;
};

// Decoration values of -1 (colours), below 0 (border, shadow), 0 (size) or empty (face) mean the
// word's value. Hover colour wins even over an explicit colour, and linked characters get style
// bit 4. Border 99 is clamped to kMaxGlyphBorder; Border -1 with the word's Border 2 gives 2.
TCharLook LookOf(const TTpWord& w, const TWdChar& c) {
  static const TDecorate kPlain;
  const TDecorate& d = c.Decorate() != nullptr ? *c.Decorate() : kPlain;
  TCharLook k;
  k.Face = !d.FontName.empty() ? d.FontName : (!w.FontName.empty() ? w.FontName : std::string("ＭＳ ゴシック"));
  k.Size = ClampGlyphSize(d.Size != 0 ? d.Size : w.FontHeight);
  k.Style = uint8_t(d.Style | (c.Link.empty() ? 0 : 4));
  if (c.Hover) k.TextColor = w.HoverColor;
  else if (d.Color == -1) k.TextColor = c.Link.empty() ? w.FontColor : w.LinkColor;
  else k.TextColor = d.Color;
  k.BorderColor = d.BorderColor == -1 ? w.BorderColor : d.BorderColor;
  k.ShadowColor = d.ShadowColor == -1 ? w.ShadowColor : d.ShadowColor;
  k.Border = std::clamp(d.Border < 0 ? w.Border : d.Border, 0, kMaxGlyphBorder);
  k.Shadow = std::clamp(d.Shadow < 0 ? w.Shadow : d.Shadow, 0, kMaxGlyphShadow);
  return k;
}

// nullptr both past the row's end and for glyphs that are not characters, which ends ruby runs and
// outline joins there.
const TWdChar* CharAt(const TWdRow& r, size_t i) {
  if (i >= r.Glyphs.size()) return nullptr;
  const TWdGlyph* g = r.Glyphs[i];
  return (g->Class() == TWdClass::Char || g->Class() == TWdClass::VarChar) ? static_cast<const TWdChar*>(g) : nullptr;
}

// A static empty string lets characters without decoration return a reference too.
const std::string& RubyOf(const TWdChar& c) {
  static const std::string kNone;
  return c.Decorate() != nullptr ? c.Decorate()->Ruby : kNone;
}

// Neighbours whose outlines and bars join: the same look and the same link and hover state.
bool Joins(const TWdChar* a, const TWdChar* b) {
  return a != nullptr && b != nullptr && a->Decorate() == b->Decorate() && a->Link.empty() == b->Link.empty() &&
         a->Hover == b->Hover;
}

// Without a lent glyph cache the shared manager is used.
TFontPixelManager& Manager(TTpWord& w) {
  return w.Glyphs != nullptr ? *w.Glyphs : TFontPixelManager::Instance();
}

}  // namespace

void TWdPage::Render(bool ResetAlpha) {
  TTpWord& w = *Word;
  int32_t width = std::clamp(w.Width(), 0, kMaxPageSide);
  // Without paging, the surface must hold the whole scrolling page, so it takes the taller of view
  // and page.
  int32_t height = std::clamp(w.Paging ? w.Height : std::max(w.Height, Height), 0, kMaxPageSide);
  // The area cap trims the height, e.g. 8192 by 8192 becomes 8192 by 16777216 / 8192 = 2048.
  if (int64_t(width) * height > kMaxPageArea) height = int32_t(kMaxPageArea / std::max(width, 1));
  // Surfaces are reallocated only when size or bit depth changes; they are cleared below either
  // way.
  if (w.ColorSurface.Width() != width || w.ColorSurface.Height() != height ||
      w.ColorSurface.BitCount() != w.ScreenBitCount)
    w.ColorSurface.SetSize(width, height, w.ScreenBitCount);
  if (w.CoverageSurface.Width() != width || w.CoverageSurface.Height() != height)
    w.CoverageSurface.SetSize(width, height, 8);
  w.ColorSurface.Fill(0);
  w.CoverageSurface.Fill(0);
  // The quality is set before any glyph is fetched, so all of them use it.
  Manager(w).SetQuality(w.AntiAlias);
  for (size_t ri = 0; ri < Rows.size(); ++ri) {
    const TWdRow& r = *Rows[ri];
    for (size_t gi = 0; gi < r.Glyphs.size(); ++gi) {
      TWdGlyph* g = r.Glyphs[gi];
      // Images are hidden too but not rendered here: they draw from their own surface.
      if (ResetAlpha && (g->Class() == TWdClass::Char || g->Class() == TWdClass::VarChar || g->Class() == TWdClass::Img))
        static_cast<TWdReal*>(g)->SetAlpha(0);
      if (g->Class() == TWdClass::Char || g->Class() == TWdClass::VarChar)
        RenderChar(*static_cast<TWdChar*>(g), ri, gi, static_cast<TWdChar*>(g)->Hover);
    }
  }
}

void TWdPage::RenderChar(TWdChar& C, size_t RowIndex, size_t Pos, bool /*Hovered*/) {
  TTpWord& w = *Word;
  TFontPixelManager& m = Manager(w);
  const TWdRow& r = *Rows[RowIndex];
  const TCharLook k = LookOf(w, C);
  TRect cell{PageX(&C), PageY(&C), PageX(&C) + C.Width, PageY(&C) + C.Height};
  TRect ink{};
  const std::string& ruby = RubyOf(C);
  if (!ruby.empty()) {
    // Ruby is half the character size and drawn only by the first character of a run sharing the
    // same ruby string. Its characters are spread evenly over the run: a run 48 wide with 3 ruby
    // characters gives spacing 8 and centres 8, 24 and 40.
    const int32_t rs = std::max(1, k.Size / 2);
    const TWdChar* prev = Pos > 0 ? CharAt(r, Pos - 1) : nullptr;
    if (prev == nullptr || RubyOf(*prev) != ruby) {
      int64_t run_width = 0;
      for (size_t i = Pos; CharAt(r, i) != nullptr && RubyOf(*CharAt(r, i)) == ruby; ++i) run_width += r.Glyphs[i]->Width;
      size_t count = 0;
      for (size_t i = 0; i < ruby.size(); i += CharLen(ruby, i)) ++count;
      const double spacing = double(run_width) / double(count) / 2;
      size_t k1 = 1;
      for (size_t i = 0; i < ruby.size(); ++k1) {
        const size_t n = CharLen(ruby, i);
        const uint16_t code = n == 2 ? uint16_t(uint8_t(ruby[i]) << 8 | uint8_t(ruby[i + 1])) : uint8_t(ruby[i]);
        // The centre is moved left by half the ruby size for two-byte characters and a quarter for
        // one-byte ones, e.g. size 24 gives rs 12 and a shift of 6.
        const int32_t x = cell.Left + int32_t(std::nearbyint(double(2 * k1 - 1) * spacing)) - (n == 2 ? rs / 2 : rs / 4);
        // Style & 3 leaves out the link bit, and ruby has no border or shadow.
        const TFontPixel& p = m.GlyphFor(code, k.Face, rs, uint8_t(k.Style & 3));
        TRect rink{};
        p.RenderGlyph(&w.ColorSurface, &w.CoverageSurface, TRect{x, cell.Top, x + rs, cell.Top + rs}, 0, 0, true, true,
                      uint32_t(w.ColorSurface.ColorToPixel(k.TextColor)), 0, 0, rink);
        ink = Union(ink, rink);
        i += n;
      }
    }
    // Every character of a ruby run moves down, whether or not it drew the ruby.
    cell.Top += rs;  // the character sits under its ruby
  }
  // Outlines and bars are capped only at the ends of a run of joining neighbours.
  const bool first = !Joins(Pos > 0 ? CharAt(r, Pos - 1) : nullptr, &C);
  const bool last = !Joins(&C, CharAt(r, Pos + 1));
  const TFontPixel& p = m.GlyphFor(C.Code, k.Face, k.Size, k.Style);
  TRect gink{};
  p.RenderGlyph(&w.ColorSurface, &w.CoverageSurface, cell, k.Border, k.Shadow, first, last,
                uint32_t(w.ColorSurface.ColorToPixel(k.TextColor)), uint32_t(w.ColorSurface.ColorToPixel(k.BorderColor)),
                uint32_t(w.ColorSurface.ColorToPixel(k.ShadowColor)), gink);
  // Ruby ink is kept only by the run's first character; ClearGlyph and GlyphRect work from this
  // rectangle.
  C.InkRect = Union(ink, gink);
}

void TWdPage::ClearGlyph(TWdGlyph* G) {
  // Only character ink lives in the shared surfaces; images draw from their own.
  if (G->Class() != TWdClass::Char && G->Class() != TWdClass::VarChar) return;
  const TRect ink = static_cast<TWdChar*>(G)->InkRect;
  if (ink.Empty()) return;
  Word->ColorSurface.FillRect(ink, 0);
  Word->CoverageSurface.FillRect(ink, 0);
}

TRect TWdPage::GlyphRect(const TWdGlyph* G) const {
  const TTpWord& w = *Word;
  TRect r{PageX(G), PageY(G), PageX(G) + G->Width, PageY(G) + G->Height};
  // Outlines and shadows can reach past the cell, so the ink is added in.
  if (G->Class() == TWdClass::Char || G->Class() == TWdClass::VarChar) r = Union(r, static_cast<const TWdChar*>(G)->InkRect);
  const int32_t dy = w.Top - Scroll;
  // Page coordinates become target coordinates: Left across, Top less the scroll down.
  return TRect{w.Left + r.Left, dy + r.Top, w.Left + r.Right, dy + r.Bottom};
}

void TWdPage::RedrawGlyph(TWdGlyph* G) {
  // Nothing is drawn here: the rectangle, clipped to the text area, waits for TakeChanged.
  TRect r = Intersect(GlyphRect(G), TRect{Word->Left, Word->Top, Word->Left + Word->Width(), Word->Top + Word->Height});
  if (!r.Empty()) changed_.push_back(r);
}

namespace {

// Clips a drawing of Src at (X, Y) to Area: moves the position and shrinks the source alike.
bool ClipDraw(const TRect& Area, int32_t& X, int32_t& Y, TRect& Src) {
  // Only overhang at the left and top moves the position; overhang at the right and bottom shrinks
  // the source. E.g. Area.Left 10 with X 4 gives 6 more on Src.Left and X 10.
  const int32_t dl = std::max(0, Area.Left - X), dt = std::max(0, Area.Top - Y);
  Src.Left += dl, X += dl;
  Src.Top += dt, Y += dt;
  Src.Right = std::min(Src.Right, Src.Left + (Area.Right - X));
  Src.Bottom = std::min(Src.Bottom, Src.Top + (Area.Bottom - Y));
  return !Src.Empty();
}

}  // namespace

void TWdPage::DrawGlyph(TWdGlyph* G) {
  TTpWord& w = *Word;
  TCustomDIBX* t = w.Target;
  const auto* real = static_cast<TWdReal*>(G);
  const int32_t alpha = real->Alpha();
  // Glyphs not yet revealed draw nothing.
  if (alpha <= 0) return;
  TRect area{w.Left, w.Top, w.Left + w.Width(), w.Top + w.Height};
  // VisibleRect narrows the text area only when it is not empty.
  if (!w.VisibleRect.Empty()) area = Intersect(area, w.VisibleRect);
  const int32_t dy = w.Top - Scroll;
  if (G->Class() == TWdClass::Img) {
    TCustomDIBX* s = static_cast<TWdImg*>(G)->Surface();
    if (s == nullptr || s->IsEmpty()) return;
    int32_t x = w.Left + PageX(G), y = dy + PageY(G);
    TRect src{0, 0, s->Width(), s->Height()};
    if (!ClipDraw(area, x, y, src)) return;
    const bool keyed = s->ColorKey >= 0;
    // ImageAlpha from 256 draws additively at strength ImageAlpha - 256 (at most 255), scaled by
    // the glyph's alpha: 384 at alpha 255 gives 127.
    if (w.ImageAlpha >= 256) {
      t->DrawAdd(x, y, s, src, keyed, false, false, int32_t(int64_t(alpha) * std::min(w.ImageAlpha - 256, 255) / 256));
    } else {
      // Below 256 it blends, scaled by ImageAlpha / 255: ImageAlpha 128 at alpha 255 gives 128;
      // 255 leaves the glyph's alpha as it is.
      const int32_t a = w.ImageAlpha == 255 ? alpha : int32_t(int64_t(alpha) * std::max(w.ImageAlpha, 0) / 255);
      t->DrawAlpha(x, y, s, src, keyed, false, false, a);
    }
    return;
  }
  auto& c = *static_cast<TWdChar*>(G);
  // Ink can lie partly outside the page surfaces, so it is cut to their bounds first.
  TRect src = Intersect(c.InkRect, TRect{0, 0, w.CoverageSurface.Width(), w.CoverageSurface.Height()});
  int32_t x = w.Left + src.Left, y = dy + src.Top;
  if (src.Empty() || !ClipDraw(area, x, y, src)) return;
  const TCharLook k = LookOf(w, c);
  // Characters with border or shadow hold several colours, so the colour surface is drawn through
  // the coverage; plain characters use the coverage alone, tinted with the text colour.
  if (k.Border > 0 || k.Shadow > 0) {
    if (alpha < 255) t->DrawAlphaMask(x, y, &w.ColorSurface, src, false, false, &w.CoverageSurface, alpha);
    else t->DrawMask(x, y, &w.ColorSurface, src, false, false, &w.CoverageSurface);
  } else {
    t->DrawCoverage(x, y, &w.CoverageSurface, src, false, false, uint32_t(t->ColorToPixel(k.TextColor)), alpha);
  }
}

void TWdPage::Draw() {
  // Draws in row order, skipping every glyph that is not a character or image.
  if (Word->Target == nullptr) return;
  for (const auto& r : Rows)
    for (TWdGlyph* g : r->Glyphs) {
      const TWdClass c = g->Class();
      if (c == TWdClass::Char || c == TWdClass::VarChar || c == TWdClass::Img) DrawGlyph(g);
    }
}

}  // namespace mira
