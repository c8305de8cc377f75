// Random markup and random page sizes through tokenising, tags, variables, layout, rendering
// (with small synthetic glyphs) and a reveal. Every glyph must land in exactly one row.
#include <memory>
#include <string>
#include <vector>

#include "common/error.h"
#include "text/font_pixel.h"
#include "text/glyph_source.h"
#include "text/markup_word.h"
#include "text/text_page.h"

namespace {

// Glyph sizes come from the code and the selected size: for 'A' (65) at size 12, width is 1+2+1 =
// 4, height 1+0+1 = 2, advance 6, OriginX 2.
class BoxSource : public mira::TGlyphSource {
 public:
  BoxSource() {
    m_.Height = 16, m_.Ascent = 14, m_.Descent = 2, m_.StrikeOutPosition = 5;
  }
  void SelectFont(const std::string&, int32_t size, uint8_t) override { size_ = size; }
  const mira::TGlyphFontMetrics& Metrics() const override { return m_; }
  bool Glyph(uint16_t code, int32_t max_level, mira::TGlyphImage& out) override {
    // A space has no picture; every other code gets a box filled at max_level.
    if (code == ' ') return false;
    out.Width = 1 + code % 7 + size_ / 8;
    out.Height = 1 + code % 5 + size_ / 8;
    out.OriginX = code % 3;
    out.OriginY = out.Height;
    out.Advance = out.Width + 2;
    out.Levels.assign(size_t(out.Width * out.Height), uint8_t(max_level));
    return true;
  }
  bool Abc(uint16_t code, mira::TAbcWidths& out) override {
    out = {int32_t(code % 3) - 1, 4, int32_t(code % 2) - 1};
    return true;
  }

 private:
  mira::TGlyphFontMetrics m_;
  int32_t size_ = 12;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  static mira::TFontPixelManager manager(std::make_unique<BoxSource>());
  mira::TTpWord w;
  w.Glyphs = &manager;
  // Width is the first two bytes read low byte first, modulo 600; height is the next two, modulo
  // 256.
  w.SetWidth((data[0] | data[1] << 8) % 600);
  w.Height = (data[2] | data[3] << 8) % 256;
  // Byte 4 feeds four settings: Paging from bit 0, LineSpace -1..2 from bits 1 and 2, FontHeight
  // 4..27, and FadeTime from bit 1, which it shares with LineSpace.
  w.Paging = (data[4] & 1) != 0;
  w.LineSpace = (data[4] >> 1 & 3) - 1;
  w.FontHeight = 4 + data[4] % 24;
  w.FadeTime = (data[4] & 2) ? 0 : 10;
  w.EventsEnabled = true;
  w.FrozenValues = {"v=ab\x01" "c d", "w="};
  mira::TDIBX target;
  target.SetSize(64, 64, 32);
  w.Target = &target;
  try {
    w.SetMarkup(std::string_view(reinterpret_cast<const char*>(data + 5), size - 5));
  } catch (const mira::EMiraError&) {
    return 0;
  }
  w.ExpandVars(0, -1);
  std::vector<std::unique_ptr<mira::TWdPage>> pages;
  w.Layout(pages, 0, -1);
  // The non-space glyphs over every row of every page must add up to the word's glyph count, or
  // the run traps.
  int32_t placed = 0;
  for (auto& p : pages)
    for (auto& r : p->Rows)
      for (mira::TWdGlyph* g : r->Glyphs)
        if (g->Class() != mira::TWdClass::Space) ++placed;
  if (placed != w.Count()) __builtin_trap();
  // At most the first two pages are rendered, revealed in four steps of 40, hovered at (5, 5) and
  // drawn.
  for (size_t i = 0; i < pages.size() && i < 2; ++i) {
    pages[i]->Render(true);
    for (int f = 0; f < 4; ++f) pages[i]->Reveal(40);
    pages[i]->HoverAt(5, 5);
    pages[i]->Draw();
  }
  return 0;
}
