// The glyph source of the installed outline fonts, through the platform's font faces.
#include <algorithm>
#include <list>

#include "common/cp932.h"
#include "common/error.h"
#include "platform/font_face.h"
#include "text/glyph_source.h"

namespace mira {
namespace {

// Unicode of a CP932 character code; 0 when the bytes are no character.
char32_t UnicodeOf(uint16_t code) {
  // Codes below 0x80 are their own Unicode values and skip the CP932 conversion.
  if (code < 0x80) return code;
  std::string bytes;
  // A code above 0xFF is split into lead byte then trail byte; for example 0x82A0 becomes the
  // bytes 0x82, 0xA0, while a single-byte code yields one byte.
  if (code > 0xFF) bytes.push_back(char(code >> 8));
  bytes.push_back(char(code & 0xFF));
  std::string utf8;
  if (!TryCp932ToUtf8(bytes, utf8) || utf8.empty()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  // Only the first UTF-8 sequence is decoded, and a sequence cut short by the string's end gives
  // 0, as an unconvertible code does.
  if (p[0] < 0x80) return p[0];
  if ((p[0] & 0xE0) == 0xC0 && n >= 2) return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
  if ((p[0] & 0xF0) == 0xE0 && n >= 3) return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
  if ((p[0] & 0xF8) == 0xF0 && n >= 4)
    return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
  return 0;
}

TGlyphFontMetrics MetricsOf(const platform::FontMetrics& f) {
  TGlyphFontMetrics m;
  m.Height = f.height;
  m.Ascent = f.ascent;
  m.Descent = f.descent;
  m.InternalLeading = f.internal_leading;
  m.AverageWidth = f.average_width;
  m.MaxWidth = f.max_width;
  m.Overhang = 0;
  m.UnderlinePosition = f.underline_position;
  m.UnderlineThickness = f.underline_thickness;
  m.StrikeOutPosition = f.strikeout_position;
  m.StrikeOutThickness = f.strikeout_thickness;
  return m;
}

class TOutlineGlyphSource final : public TGlyphSource {
 public:
  void SelectFont(const std::string& Face, int32_t Size, uint8_t Style) override {
    // Only bold and italic select a different face, so the open-face key never splits on underline
    // or strike-out.
    const uint8_t shape = Style & (FS_BOLD | FS_ITALIC);  // underline and strike-out are drawn as bars
    for (auto it = faces_.begin(); it != faces_.end(); ++it) {
      if (it->face == Face && it->size == Size && it->shape == shape) {
        // A face already open is moved to the front, which both makes it current and keeps the
        // list ordered from most to least recently selected.
        faces_.splice(faces_.begin(), faces_, it);
        return;
      }
    }
    std::string why;
    // The platform opens faces by UTF-8 name, so the CP932 face name is converted first.
    std::unique_ptr<platform::FontFace> face = platform::FontFace::Open(Cp932ToUtf8(Face), Size, shape, why);
    if (!face) throw EMiraError("Error:GetOutlineTextMetrics");
    Open entry{Face, Size, shape, std::move(face), {}};
    // Metrics are converted once when the face opens and kept in the entry, so Metrics() returns a
    // reference instead of asking the platform each time.
    entry.metrics = MetricsOf(entry.font->Metrics());
    faces_.push_front(std::move(entry));
    // Text switches between a few fonts (body, ruby, labels); keeping them open saves the search.
    if (faces_.size() > kOpenFaces) faces_.pop_back();
  }

  // Before any font is selected the metrics are the defaults: zero sizes and thicknesses of 1.
  const TGlyphFontMetrics& Metrics() const override { return faces_.empty() ? none_ : faces_.front().metrics; }

  // Glyphs always come from the front face, the one the last SelectFont made current; no font
  // selected or a code with no Unicode value gives false.
  bool Glyph(uint16_t Code, int32_t MaxLevel, TGlyphImage& Out) override {
    if (faces_.empty()) return false;
    const char32_t u = UnicodeOf(Code);
    if (u == 0) return false;
    platform::GlyphBitmap g;
    if (!faces_.front().font->Glyph(u, MaxLevel, g)) return false;
    Out.Width = g.width;
    Out.Height = g.height;
    Out.OriginX = g.origin_x;
    Out.OriginY = g.origin_y;
    Out.Advance = g.advance;
    Out.Levels = std::move(g.levels);
    return true;
  }

  bool Abc(uint16_t Code, TAbcWidths& Out) override {
    if (faces_.empty()) return false;
    const char32_t u = UnicodeOf(Code);
    if (u == 0) return false;
    platform::AbcWidths abc;
    if (!faces_.front().font->Abc(u, abc)) return false;
    Out = {abc.a, abc.b, abc.c};
    return true;
  }

 private:
  // Opening a ninth face closes the one selected longest ago, which is at the back of the list.
  static constexpr size_t kOpenFaces = 8;
  struct Open {
    std::string face;
    int32_t size;
    uint8_t shape;
    std::unique_ptr<platform::FontFace> font;
    TGlyphFontMetrics metrics;
  };
  std::list<Open> faces_;  // front = current font
  TGlyphFontMetrics none_;
};

}  // namespace

std::unique_ptr<TGlyphSource> MakeOutlineGlyphSource() { return std::make_unique<TOutlineGlyphSource>(); }

}  // namespace mira
