// A glyph source of synthetic bitmaps: each character's image is given by the test, so that the
// cache and the rasteriser can be checked pixel for pixel.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "text/glyph_source.h"

namespace mira::test {

class TTestGlyphSource : public TGlyphSource {
 public:
  TGlyphFontMetrics metrics;
  // Images by character code; a code without one has no glyph.
  std::map<uint16_t, TGlyphImage> images;
  std::set<uint16_t> no_grey;  // codes whose grey forms fail (the plain bitmap still works)
  int glyph_calls = 0, select_calls = 0;
  std::string face;
  int32_t size = 0;
  uint8_t style = 0;

  TTestGlyphSource() {
    metrics.Height = 16;
    metrics.Ascent = 14;
    metrics.Descent = 2;
    metrics.UnderlinePosition = -1;
    metrics.UnderlineThickness = 1;
    metrics.StrikeOutPosition = 5;
    metrics.StrikeOutThickness = 1;
  }

  void SelectFont(const std::string& Face, int32_t Size, uint8_t Style) override {
    ++select_calls;
    face = Face, size = Size, style = Style;
  }
  const TGlyphFontMetrics& Metrics() const override { return metrics; }
  bool Glyph(uint16_t Code, int32_t MaxLevel, TGlyphImage& Out) override {
    ++glyph_calls;
    auto it = images.find(Code);
    if (it == images.end() || (MaxLevel > 1 && no_grey.count(Code))) return false;
    Out = it->second;
    // Levels are given for 64 grey steps; other forms get them scaled.
    for (uint8_t& v : Out.Levels) v = uint8_t(MaxLevel == 1 ? (v >= 32) : (v * MaxLevel + 32) / 64);
    return true;
  }
  bool Abc(uint16_t Code, TAbcWidths& Out) override {
    auto it = images.find(Code);
    if (it == images.end()) return false;
    const TGlyphImage& g = it->second;
    Out = g.Width ? TAbcWidths{g.OriginX, g.Width, g.Advance - g.OriginX - g.Width} : TAbcWidths{g.Advance, 0, 0};
    return true;
  }

  // A w x h box of one grey level (0..64) at origin (x, y), advancing by `advance`.
  TGlyphImage& Box(uint16_t code, int32_t w, int32_t h, uint8_t level, int32_t x, int32_t y, int32_t advance) {
    TGlyphImage& g = images[code];
    g.Width = w, g.Height = h, g.OriginX = x, g.OriginY = y, g.Advance = advance;
    g.Levels.assign(size_t(w * h), level);
    return g;
  }
};

}  // namespace mira::test
