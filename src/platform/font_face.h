// Outline fonts: a face found by name (Windows face names of Japanese games mapped to the
// installed Japanese faces), its text metrics, and glyphs rasterised to grey levels the way the
// player's text drawing expects them: a black box, its origin relative to the pen on the
// baseline, the advance, and one level a pixel in 0..max_level (1, 4, 16 or 64).
//
// Sizes are cell heights, as games give them: a face opened at height 16 has ascent + descent
// = 16 pixels.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mira::platform {

// Style bits as scripts give them.
enum FontStyle : uint8_t { kFontBold = 1, kFontItalic = 2, kFontUnderline = 4, kFontStrikeOut = 8 };

// The figures the player reads from a font, in pixels at the opened height. Positions are
// measured upwards from the baseline.
struct FontMetrics {
  int32_t height = 0;   // ascent + descent, the cell height
  int32_t ascent = 0;   // above the baseline
  int32_t descent = 0;  // below the baseline (positive)
  int32_t internal_leading = 0;  // height minus the em size
  int32_t average_width = 0;     // the face's own figure, else of lower-case Latin letters
  int32_t max_width = 0;         // the widest advance of the face
  int32_t underline_position = 0;   // its top edge, at most 0: the line is below the baseline
  int32_t underline_thickness = 0;  // at least 1
  int32_t strikeout_position = 0;   // its top edge; the line is above the baseline
  int32_t strikeout_thickness = 0;  // at least 1
};

// One rasterised glyph. A character without outlines (a space) has an empty black box (width
// and height 0) and still its advance.
struct GlyphBitmap {
  int32_t width = 0, height = 0;   // the black box
  int32_t origin_x = 0;            // the box's left edge, right of the pen
  int32_t origin_y = 0;            // the box's top edge, above the baseline
  int32_t advance = 0;             // how far the pen moves
  std::vector<uint8_t> levels;     // width x height, top row first, values 0..max_level
};

// The A, B and C widths of a character: the space before its black box, the box, the space
// after it; A + B + C is the advance. A character with an empty box has A = the advance and
// B = C = 0.
struct AbcWidths {
  int32_t a = 0, b = 0, c = 0;
};

// Faces are used from the main thread only.
class FontFace {
 public:
  virtual ~FontFace() = default;

  // Opens `face` (UTF-8) at cell height `height` (1..1024) with the bold and italic bits of
  // `style` (synthesised when the family has no such face). A face that is not installed falls
  // back to the Japanese gothic face, and that to any face the font service offers; nullptr with
  // `why` only for a height out of range or when no face can be opened at all.
  static std::unique_ptr<FontFace> Open(const std::string& face, int32_t height, uint8_t style, std::string& why);

  // The family the face was opened from (after mapping and fallback), UTF-8.
  virtual const std::string& Family() const = 0;
  virtual const FontMetrics& Metrics() const = 0;
  // Rasterises Unicode character `code` with `max_level` + 1 grey levels: 1 gives a plain
  // bitmap (0 or 1), 4, 16 and 64 the anti-aliased ones. false when the face has no glyph
  // for the character (its missing-glyph box is not drawn), when the glyph's outline is broken
  // (larger than four cells a side), or for any other `max_level`.
  virtual bool Glyph(char32_t code, int32_t max_level, GlyphBitmap& out) = 0;
  // The character's ABC widths; false when the face has no glyph for it.
  virtual bool Abc(char32_t code, AbcWidths& out) = 0;
};

// Whether a face of this name (UTF-8; Windows names of Japanese faces included) is installed,
// for scripts that ask before choosing one.
bool FontInstalled(const std::string& face);

}  // namespace mira::platform
