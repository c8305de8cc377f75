// The process's glyph cache: glyphs rasterised once per (character, face, size, style, quality
// level), kept in 256 buckets by the character's low byte and in a 256-entry most-recently-used
// list, and written into a colour surface and an 8-bit coverage surface with outlines, shadows and
// underline/strike-out bars.
#pragma once
#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "graphics/dibx.h"
#include "graphics/rect.h"
#include "text/glyph_source.h"

namespace mira {

// Bounds of the numbers that text markup hands to the rasteriser: larger ones are clamped so that
// one glyph never needs more than a few MiB nor more than a moment to draw.
inline constexpr int32_t kMaxGlyphSize = 1024;   // cell height in pixels (the font layer's limit)
inline constexpr int32_t kMaxGlyphBorder = 32;   // outline width in pixels
inline constexpr int32_t kMaxGlyphShadow = 256;  // shadow offset in pixels

// Grey values of quality levels 1, 2 and 3 (5, 17 and 65 levels in) mapped to coverage 0..255.
extern const std::array<uint8_t, 5> kToneLevel1;
extern const std::array<uint8_t, 17> kToneLevel2;
extern const std::array<uint8_t, 65> kToneLevel3;

// One cached glyph.
class TFontPixel {
 public:
  // Coverage of the black box, Width x Height, top row first, values 0..255.
  std::vector<uint8_t> Bitmap;
  int32_t Width = 0, Height = 0;
  uint16_t Code = 0;        // CP932 code: lead * 256 + trail for double-byte characters
  std::string FaceName;     // as asked for (CP932)
  int32_t Size = 0;         // cell height asked for
  uint8_t Style = 0;        // FS_* bits
  int32_t Quality = 3;      // 0..3
  int32_t LeftOffset = 0;   // max(0, glyph origin x)
  int32_t TopOffset = 0;    // max(0, ascent - glyph origin y)
  int32_t UnderlineThickness = 0;  // when underlined
  int32_t StrikeOutPos = 0;        // from the cell top (ascent - strike-out position), when struck out
  int32_t StrikeOutThickness = 0;  // when struck out
  int32_t RightExtra = 0;   // advance - width - left offset when positive; a blank's text width
  TAbcWidths Abc;           // the character's ABC widths in its font, for centring in a cell

  bool Empty() const { return Width <= 0 || Height <= 0; }

  // Writes the glyph into the two surfaces at Cell (surface coordinates) and returns in InkRect
  // the rectangle touched (glyph, outline, shadow and bars), limited to the coverage surface.
  // Colours are native pixels of ColourSurface (ColorToPixel); ColourSurface may be nullptr when
  // Border and Shadow are 0 (coverage only). Coverage must be an 8-bit surface. Every write is
  // clipped to both surfaces. Border and Shadow are clamped to kMaxGlyphBorder/kMaxGlyphShadow.
  // FirstInRun / LastInRun: whether the cell begins / ends a run of equally styled characters,
  // so that underline and strike-out bars of the run join into one band.
  void RenderGlyph(TCustomDIBX* ColourSurface, TCustomDIBX* CoverageSurface, const TRect& Cell, int32_t Border,
                   int32_t Shadow, bool FirstInRun, bool LastInRun, uint32_t TextColor, uint32_t BorderColor,
                   uint32_t ShadowColor, TRect& InkRect) const;
};

// One per process (Instance), or one per test with its own glyph source.
class TFontPixelManager {
 public:
  static constexpr size_t kCapacity = 256;

  explicit TFontPixelManager(std::unique_ptr<TGlyphSource> Source);
  ~TFontPixelManager();
  TFontPixelManager(const TFontPixelManager&) = delete;
  TFontPixelManager& operator=(const TFontPixelManager&) = delete;

  // The process's manager over the installed outline fonts, made on first use.
  static TFontPixelManager& Instance();

  // The cached or newly rasterised glyph of Code in (FaceName, Size, Style) at the current
  // quality level. Size is clamped to 1..kMaxGlyphSize. The reference stays valid until the next
  // GlyphFor or Clear: use it at once.
  const TFontPixel& GlyphFor(uint16_t Code, const std::string& FaceName, int32_t Size, uint8_t Style);

  // Quality level 0..3 of glyphs made from now on (values outside are clamped).
  int32_t Quality() const { return quality_; }
  void SetQuality(int32_t Level);

  // Makes (FaceName, Size, Style) the source's current font unless it already is; Size clamped as
  // in GlyphFor. For measuring with the same font the glyphs come from.
  void SelectFont(const std::string& FaceName, int32_t Size, uint8_t Style);
  TGlyphSource& Source() { return *source_; }

  size_t CachedCount() const { return mru_.size(); }
  // Whether a glyph of exactly these keys is cached (no change to the most-recently-used order).
  bool IsCached(uint16_t Code, const std::string& FaceName, int32_t Size, uint8_t Style) const;
  void Clear();

 private:
  using Entry = std::list<TFontPixel>::iterator;
  void Rasterise(TFontPixel& glyph);

  std::unique_ptr<TGlyphSource> source_;
  std::list<TFontPixel> mru_;                 // front = most recently used
  std::array<std::vector<Entry>, 256> buckets_;  // by low byte of the code
  int32_t quality_ = 3;
  bool font_selected_ = false;
  std::string font_face_;
  int32_t font_size_ = 0;
  uint8_t font_style_ = 0;
};

// Clamps a glyph cell height to 1..kMaxGlyphSize.
int32_t ClampGlyphSize(int32_t Size);

}  // namespace mira
