#include "platform/font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/font_list.h"
#include "platform/font_names.h"

namespace mira::platform {
namespace {

// One library serves every face for the life of the process; faces are only used from the main
// thread, so it needs no lock. nullptr when FreeType cannot start (then no face opens).
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return library;
}

// Names come from scripts: fontconfig wants valid UTF-8 and C strings end at the first NUL.
bool UsableName(const std::string& name) {
  if (name.empty() || name.size() > 1024 || name.find('\0') != std::string::npos) return false;
  int chars = 0, width = 0;
  return FcUtf8Len(reinterpret_cast<const FcChar8*>(name.data()), int(name.size()), &chars, &width) == FcTrue;
}

// A face file chosen for a family, and whether its own design is bold or slanted.
struct FaceChoice {
  std::string file;
  int index = 0;
  std::string family;  // as the font spells the name that was asked for
  bool bold = false, italic = false;
};

// The outline face of exactly this family (ignoring case) that best fits the style, or nothing.
// Fontconfig's matching would always answer with some face, and its rendering edits mark
// regular faces as bold or oblique when those are asked for; listing the family and choosing
// here keeps "not installed" and "needs synthesising" visible.
std::optional<FaceChoice> FindFace(const std::string& family, bool bold, bool italic) {
  if (!UsableName(family) || !FcInit()) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, fields);
  std::optional<FaceChoice> best;
  std::tuple<bool, int, int> best_fit;
  const int want_weight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    FcPatternGetInteger(font, FC_WIDTH, 0, &width);
    const bool slanted = slant != FC_SLANT_ROMAN;
    // Slant first (a synthesised slant looks worse than a synthesised weight), then weight,
    // then the normal width over condensed or expanded members of the family.
    const std::tuple<bool, int, int> fit{slanted != italic, std::abs(weight - want_weight),
                                         std::abs(width - FC_WIDTH_NORMAL)};
    if (best && !(fit < best_fit)) continue;
    FaceChoice choice;
    choice.file = reinterpret_cast<const char*>(file);
    choice.index = index;
    choice.bold = weight >= FC_WEIGHT_DEMIBOLD;
    choice.italic = slanted;
    FcChar8* name = nullptr;
    for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
      if (n == 0) choice.family = reinterpret_cast<const char*>(name);
      if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) {
        choice.family = reinterpret_cast<const char*>(name);
        break;
      }
    }
    best = std::move(choice);
    best_fit = fit;
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(fields);
  FcPatternDestroy(pattern);
  return best;
}

// The primary family of fontconfig's best outline face for a language.
std::string BestFamilyFor(const char* lang) {
  std::string out;
  if (!FcInit()) return out;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
      out = reinterpret_cast<const char*>(family);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return out;
}

int32_t RoundToInt(double v) { return int32_t(std::lround(v)); }

class FreeTypeFontFace final : public FontFace {
 public:
  FreeTypeFontFace(FT_Face face, std::string family, bool embolden, bool oblique)
      : face_(face), family_(std::move(family)), embolden_(embolden), oblique_(oblique) {}
  ~FreeTypeFontFace() override { FT_Done_Face(face_); }
  FreeTypeFontFace(const FreeTypeFontFace&) = delete;
  FreeTypeFontFace& operator=(const FreeTypeFontFace&) = delete;

  // Scales the face to the cell height and works out its metrics; false when the face cannot
  // be scaled.
  bool SetHeight(int32_t height, std::string& why);

  const std::string& Family() const override { return family_; }
  const FontMetrics& Metrics() const override { return metrics_; }
  bool Glyph(char32_t code, int32_t max_level, GlyphBitmap& out) override;
  bool Abc(char32_t code, AbcWidths& out) override;

 private:
  FT_UInt GlyphIndex(char32_t code) const;

  FT_Face face_;
  std::string family_;
  bool embolden_, oblique_;
  FT_Pos bold_strength_ = 0;  // 26.6 pixels the synthesised bold widens strokes and advances by
  FontMetrics metrics_;
};

bool FreeTypeFontFace::SetHeight(int32_t height, std::string& why) {
  const double units_per_em = face_->units_per_EM;
  if (!FT_IS_SCALABLE(face_) || units_per_em <= 0) {
    why = family_ + " has no outlines to scale";
    return false;
  }
  // Windows sizes a face so that its OS/2 "win" ascent and descent fill the cell; the
  // horizontal header's figures are the fallback for faces without that table.
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
  if (os2 && os2->version == 0xFFFF) os2 = nullptr;
  double ascent_units = 0, descent_units = 0;
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    ascent_units = os2->usWinAscent, descent_units = os2->usWinDescent;
  } else {
    ascent_units = face_->ascender, descent_units = -face_->descender;
  }
  // A cell much smaller than the em is a broken table; trusting it would blow glyphs up.
  if (ascent_units < 0 || descent_units < 0 || ascent_units + descent_units < units_per_em / 4)
    ascent_units = units_per_em * 0.8, descent_units = units_per_em * 0.2;
  const double cell_units = ascent_units + descent_units;
  // Hinting wants a whole number of pixels to the em, as Windows rounds it too.
  const int32_t em = std::max<int32_t>(1, RoundToInt(height * units_per_em / cell_units));
  if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(em)) != 0) {
    why = family_ + " cannot be scaled to " + std::to_string(height) + " pixels";
    return false;
  }
  const double scale = em / units_per_em;  // font units to pixels
  FontMetrics& m = metrics_;
  m.height = height;
  m.ascent = std::clamp(RoundToInt(ascent_units * height / cell_units), 0, height);
  m.descent = height - m.ascent;
  m.internal_leading = height - em;

  // Windows' synthesised bold smears one pixel to the right for text of ordinary size; larger
  // text gets proportionally more, in whole pixels so advances stay whole.
  if (embolden_) bold_strength_ = 64 * std::max(1, (height + 12) / 24);
  const int32_t bold_px = int32_t(bold_strength_ / 64);

  int32_t average = 0;
  if (os2 && os2->xAvgCharWidth > 0) average = RoundToInt(os2->xAvgCharWidth * scale);
  if (average <= 0) {
    double sum = 0;
    int n = 0;
    for (char32_t c = 'a'; c <= 'z'; ++c) {
      FT_Fixed advance = 0;
      const FT_UInt index = GlyphIndex(c);
      if (index && FT_Get_Advance(face_, index, FT_LOAD_NO_SCALE, &advance) == 0) sum += double(advance), ++n;
    }
    average = n ? RoundToInt(sum / n * scale) : em / 2;
  }
  m.average_width = std::max(1, average) + bold_px;
  m.max_width = std::max(1, RoundToInt(face_->max_advance_width * scale)) + bold_px;

  // FreeType gives the underline's centre; the top edge is what gets drawn from.
  const double underline_top = face_->underline_position + face_->underline_thickness / 2.0;
  m.underline_thickness = std::max(1, RoundToInt(face_->underline_thickness * scale));
  m.underline_position = std::min(0, RoundToInt(underline_top * scale));
  // Keep it inside the cell where the cell has room, so drawing never leaves the line box.
  if (m.underline_position - m.underline_thickness < -m.descent)
    m.underline_position = std::min(0, m.underline_thickness - m.descent);

  if (os2 && os2->yStrikeoutSize > 0) {
    m.strikeout_thickness = std::max(1, RoundToInt(os2->yStrikeoutSize * scale));
    m.strikeout_position = RoundToInt(os2->yStrikeoutPosition * scale);
  } else {
    m.strikeout_thickness = m.underline_thickness;
    m.strikeout_position = (m.ascent + 2) / 3 + m.strikeout_thickness / 2;
  }
  // Wholly above the baseline and below the cell's top.
  m.strikeout_position =
      std::clamp(m.strikeout_position, m.strikeout_thickness, std::max(m.strikeout_thickness, m.ascent));
  return true;
}

FT_UInt FreeTypeFontFace::GlyphIndex(char32_t code) const {
  if (code > 0x10FFFF) return 0;
  FT_UInt index = FT_Get_Char_Index(face_, FT_ULong(code));
  // Symbol faces put their characters in the private area and Windows reaches them by byte.
  if (!index && code < 0x100 && face_->charmap && face_->charmap->encoding == FT_ENCODING_MS_SYMBOL)
    index = FT_Get_Char_Index(face_, FT_ULong(code) | 0xF000);
  return index;
}

bool FreeTypeFontFace::Glyph(char32_t code, int32_t max_level, GlyphBitmap& out) {
  if (max_level != 1 && max_level != 4 && max_level != 16 && max_level != 64) return false;
  const FT_UInt index = GlyphIndex(code);
  if (!index) return false;
  // Embedded bitmaps exist only at some sizes and would make text change style between sizes.
  if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = face_->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  out.advance = int32_t((slot->advance.x + bold_strength_ + 32) >> 6);
  out.levels.clear();
  out.width = out.height = out.origin_x = out.origin_y = 0;
  // The renderer gives even an empty outline a one-pixel box; a space has none.
  if (slot->outline.n_points == 0 || slot->outline.n_contours == 0) return true;
  if (embolden_) FT_Outline_EmboldenXY(&slot->outline, bold_strength_, 0);
  if (oblique_) {
    const FT_Matrix shear{0x10000, 0x3333, 0, 0x10000};  // x += 0.2 y
    FT_Outline_Transform(&slot->outline, &shear);
  }
  // No real glyph spans more than a few cells; a broken outline must not make the renderer
  // allocate a huge bitmap.
  const int32_t cap = std::max(16, 4 * metrics_.height);
  FT_BBox box;
  FT_Outline_Get_CBox(&slot->outline, &box);
  if (box.xMax - box.xMin > FT_Pos(cap) * 64 || box.yMax - box.yMin > FT_Pos(cap) * 64) return false;
  const bool mono = max_level == 1;
  if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != (mono ? FT_PIXEL_MODE_MONO : FT_PIXEL_MODE_GRAY)) return false;
  // The renderer pads the outline's box by a pixel at most.
  if (bitmap.width > unsigned(cap) + 2 || bitmap.rows > unsigned(cap) + 2) return false;
  const int32_t width = int32_t(bitmap.width), rows = int32_t(bitmap.rows);
  if (width == 0 || rows == 0 || !bitmap.buffer) return true;
  out.width = width;
  out.height = rows;
  out.origin_x = slot->bitmap_left;
  out.origin_y = slot->bitmap_top;
  out.levels.resize(size_t(width) * size_t(rows));
  const size_t stride = size_t(std::abs(bitmap.pitch));
  for (int32_t y = 0; y < rows; ++y) {
    // A negative pitch stores the bottom row first.
    const unsigned char* row =
        bitmap.buffer + (bitmap.pitch >= 0 ? size_t(y) : size_t(bitmap.rows) - 1 - size_t(y)) * stride;
    uint8_t* to = &out.levels[size_t(y) * size_t(width)];
    if (mono) {
      for (int32_t x = 0; x < width; ++x) to[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    } else {
      for (int32_t x = 0; x < width; ++x) to[x] = uint8_t((row[x] * max_level + 127) / 255);
    }
  }
  return true;
}

bool FreeTypeFontFace::Abc(char32_t code, AbcWidths& out) {
  // Measured from the glyph as it is drawn anti-aliased, so layout and drawing agree.
  GlyphBitmap glyph;
  if (!Glyph(code, 64, glyph)) return false;
  if (glyph.width == 0) {
    out = {glyph.advance, 0, 0};
  } else {
    out.a = glyph.origin_x;
    out.b = glyph.width;
    out.c = glyph.advance - out.a - out.b;
  }
  return true;
}

}  // namespace

std::unique_ptr<FontFace> FontFace::Open(const std::string& face, int32_t height, uint8_t style, std::string& why) {
  if (height < 1 || height > 1024) {
    why = "font height " + std::to_string(height) + " is not in 1..1024";
    return nullptr;
  }
  FT_Library library = Library();
  if (!library) {
    why = "the font renderer could not be started";
    return nullptr;
  }
  const bool bold = style & kFontBold, italic = style & kFontItalic;
  why.clear();
  auto open = [&](const std::string& family) -> std::unique_ptr<FontFace> {
    const std::optional<FaceChoice> choice = FindFace(family, bold, italic);
    if (!choice) return nullptr;
    FT_Face ft = nullptr;
    if (FT_New_Face(library, choice->file.c_str(), FT_Long(choice->index), &ft) != 0) {
      why = choice->file + " could not be read as a font";
      return nullptr;
    }
    auto result =
        std::make_unique<FreeTypeFontFace>(ft, choice->family, bold && !choice->bold, italic && !choice->italic);
    if (!result->SetHeight(height, why)) return nullptr;
    return result;
  };
  // A face that really is installed under the asked-for name wins over its stand-in.
  if (auto f = open(face)) return f;
  const std::string stand_in = StandInFaceName(face);
  if (stand_in != face)
    if (auto f = open(stand_in)) return f;
  if (auto f = open(kFallbackFace)) return f;
  if (auto f = open(BestFamilyFor("ja"))) return f;
  // The last resort: every outline family, in a stable order.
  for (const std::string& family : InstalledFontFamilies(false, true))
    if (auto f = open(family)) return f;
  if (why.empty()) why = "no font is installed";
  return nullptr;
}

bool FontInstalled(const std::string& face) {
  return FindFace(face, false, false).has_value() || FindFace(StandInFaceName(face), false, false).has_value();
}

}  // namespace mira::platform
