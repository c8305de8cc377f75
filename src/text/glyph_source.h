// Where glyph bitmaps come from. The glyph cache and everything that lays out or draws text ask
// this interface for fonts, metrics and grey-level glyphs, so that they can be driven exactly by
// synthetic bitmaps in tests as well as by the installed outline fonts.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mira {

// Style bits as text gives them.
enum : uint8_t { FS_BOLD = 1, FS_ITALIC = 2, FS_UNDERLINE = 4, FS_STRIKEOUT = 8 };

// Figures of the selected font in pixels. Positions are measured upwards from the baseline.
struct TGlyphFontMetrics {
  int32_t Height = 0;            // ascent + descent: the cell height the font was made for
  int32_t Ascent = 0;
  int32_t Descent = 0;           // positive
  int32_t InternalLeading = 0;
  int32_t AverageWidth = 0;
  int32_t MaxWidth = 0;
  int32_t Overhang = 0;          // extra width of synthesised styles (0 for outline fonts)
  int32_t UnderlinePosition = 0;   // top edge of the underline, at most 0
  int32_t UnderlineThickness = 1;
  int32_t StrikeOutPosition = 0;   // top edge of the strike-out line, above the baseline
  int32_t StrikeOutThickness = 1;
};

// One rasterised character: its black box, where the box lies relative to the pen on the
// baseline, the advance, and one grey level a pixel (0..max level asked for).
struct TGlyphImage {
  int32_t Width = 0, Height = 0;  // black box; 0 x 0 for characters without outlines
  int32_t OriginX = 0;            // box's left edge right of the pen
  int32_t OriginY = 0;            // box's top edge above the baseline
  int32_t Advance = 0;
  std::vector<uint8_t> Levels;    // Width x Height, top row first
};

// A, B and C widths: space before the black box, the box, space after it.
struct TAbcWidths {
  int32_t A = 0, B = 0, C = 0;
};

class TGlyphSource {
 public:
  virtual ~TGlyphSource() = default;

  // Makes (face, cell height, style) the current font. Face names are CP932; a face that is not
  // installed falls back to "ＭＳ ゴシック". Raises EMiraError "Error:GetOutlineTextMetrics" when
  // no font can be made at all.
  virtual void SelectFont(const std::string& Face, int32_t Size, uint8_t Style) = 0;
  // Metrics of the current font.
  virtual const TGlyphFontMetrics& Metrics() const = 0;
  // Rasterises character Code (CP932: a double-byte character as lead * 256 + trail) of the
  // current font with MaxLevel + 1 grey levels (1: plain bitmap, 4, 16, 64). false when the font
  // has no glyph for it in that form.
  virtual bool Glyph(uint16_t Code, int32_t MaxLevel, TGlyphImage& Out) = 0;
  // ABC widths of Code in the current font; false when it has no glyph.
  virtual bool Abc(uint16_t Code, TAbcWidths& Out) = 0;
};

// The source of the installed outline fonts (face names go through the platform's mapping of
// Windows face names to the installed faces).
std::unique_ptr<TGlyphSource> MakeOutlineGlyphSource();

}  // namespace mira
