// Outline fonts: Windows face names mapped to the installed Japanese faces, metrics at cell
// heights, glyphs in each count of grey levels, synthesised bold and italic, ABC widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font_face.h"

namespace mira::platform {
namespace {

// Face names reach the font code as UTF-8; plain literals in this tree are stored as CP932.
std::string U8(std::u8string_view s) { return std::string(s.begin(), s.end()); }

std::unique_ptr<FontFace> OpenFace(const std::string& name, int32_t height, uint8_t style = 0) {
  std::string why;
  auto face = FontFace::Open(name, height, style, why);
  EXPECT_TRUE(face) << name << ": " << why;
  return face;
}

GlyphBitmap Render(FontFace& face, char32_t code, int32_t max_level) {
  GlyphBitmap g;
  EXPECT_TRUE(face.Glyph(code, max_level, g)) << uint32_t(code) << " at " << max_level;
  return g;
}

int Ink(const GlyphBitmap& g) { return std::accumulate(g.levels.begin(), g.levels.end(), 0); }

// How far right the top row of ink starts compared with the bottom row of ink, in pixels.
int Lean(const GlyphBitmap& g) {
  std::vector<int> first;  // per inked row, the first inked column
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.levels[size_t(y * g.width + x)]) {
        first.push_back(x);
        break;
      }
  return first.empty() ? 0 : first.front() - first.back();
}

TEST(FontFace, WindowsNamesOpenTheirStandIns) {
  const struct {
    std::u8string_view name;
    const char* family;
  } cases[] = {
      {u8"ＭＳ ゴシック", "IPAGothic"},      {u8"MS Gothic", "IPAGothic"},
      {u8"ms gothic", "IPAGothic"},           {u8"ＭＳ Ｐゴシック", "IPAPGothic"},
      {u8"MS PGothic", "IPAPGothic"},         {u8"ＭＳ ＵＩ Gothic", "IPAPGothic"},
      {u8"ＭＳ ＵＩ GOTHIC", "IPAPGothic"},   {u8"MS UI Gothic", "IPAPGothic"},
      {u8"ＭＳ 明朝", "IPAMincho"},           {u8"MS Mincho", "IPAMincho"},
      {u8"ＭＳ Ｐ明朝", "IPAPMincho"},        {u8"Ms PMincho", "IPAPMincho"},
      {u8"メイリオ", "IPAPGothic"},           {u8"MEIRYO", "IPAPGothic"},
      // Installed faces are themselves, spelled as the font spells them.
      {u8"IPAMincho", "IPAMincho"},           {u8"ipapmincho", "IPAPMincho"},
      // Anything else is the gothic face: unknown, prefixes of real names, empty, not UTF-8.
      {u8"NoSuchFace XYZ", "IPAGothic"},      {u8"IPA", "IPAGothic"},
      {u8"MS Gothic2", "IPAGothic"},          {u8"", "IPAGothic"},
      {u8"\xFF\xFE", "IPAGothic"},
  };
  for (const auto& c : cases) {
    const std::string name = U8(c.name);
    SCOPED_TRACE(name);
    auto face = OpenFace(name, 16);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->Family(), c.family);
  }
  // A NUL inside a name must not cut it down to an installed one.
  auto face = OpenFace(std::string("IPAMincho\0x", 11), 16);
  ASSERT_TRUE(face);
  EXPECT_EQ(face->Family(), "IPAGothic");
}

TEST(FontFace, InstalledAnswersAfterMapping) {
  const struct {
    std::u8string_view name;
    bool installed;
  } cases[] = {
      {u8"ＭＳ ゴシック", true}, {u8"ms pmincho", true},      {u8"メイリオ", true},
      {u8"IPAGothic", true},      {u8"NoSuchFace XYZ", false}, {u8"IPA", false},
      {u8"Gothic", false},        {u8"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(FontInstalled(U8(c.name)), c.installed) << U8(c.name);
}

TEST(FontFace, MetricsFillTheCell) {
  for (const char* family : {"IPAGothic", "IPAPMincho"}) {
    for (int32_t height : {1, 8, 12, 16, 24, 33, 1024}) {
      SCOPED_TRACE(std::string(family) + " " + std::to_string(height));
      auto face = OpenFace(family, height);
      ASSERT_TRUE(face);
      const FontMetrics& m = face->Metrics();
      EXPECT_EQ(m.height, height);
      EXPECT_EQ(m.ascent + m.descent, height);
      EXPECT_GE(m.descent, 0);
      EXPECT_GT(m.ascent, m.descent);
      EXPECT_GE(m.internal_leading, 0);  // these faces' cell is taller than their em
      EXPECT_LT(m.internal_leading, height / 4 + 1);
      EXPECT_GE(m.underline_thickness, 1);
      EXPECT_GE(m.strikeout_thickness, 1);
      EXPECT_GT(m.average_width, 0);
      EXPECT_GE(m.max_width, m.average_width);
      // Top edges: the underline wholly below the baseline, the strikeout wholly above it.
      EXPECT_LE(m.underline_position, 0);
      EXPECT_GE(m.strikeout_position - m.strikeout_thickness, 0);
      if (height >= 8) {  // room enough for both to stay inside the cell
        EXPECT_GE(m.underline_position - m.underline_thickness, -m.descent);
        EXPECT_LE(m.strikeout_position, m.ascent);
      }
    }
  }
}

TEST(FontFace, GlyphsSitInTheCell) {
  for (const char* family : {"IPAGothic", "IPAMincho"}) {
    for (int32_t height : {8, 12, 16, 24, 33, 96}) {
      auto face = OpenFace(family, height);
      ASSERT_TRUE(face);
      const FontMetrics& m = face->Metrics();
      for (char32_t code : {U'A', U'g', U'É', U'あ', U'漢', U'｜'}) {
        SCOPED_TRACE(std::string(family) + " " + std::to_string(height) + " U+" + std::to_string(uint32_t(code)));
        const GlyphBitmap g = Render(*face, code, 64);
        ASSERT_GT(g.width, 0);
        ASSERT_GT(g.height, 0);
        EXPECT_EQ(g.levels.size(), size_t(g.width) * size_t(g.height));
        EXPECT_LE(g.origin_y, m.ascent + 1);
        EXPECT_GE(g.origin_y - g.height, -m.descent - 1);
        EXPECT_GE(g.origin_x, -1);
        EXPECT_LE(g.origin_x + g.width, g.advance + 1);
      }
    }
  }
}

TEST(FontFace, GreyLevels) {
  auto face = OpenFace("IPAGothic", 16);
  ASSERT_TRUE(face);
  for (char32_t code : {U'A', U'あ'}) {
    for (int32_t max_level : {1, 4, 16, 64}) {
      SCOPED_TRACE(std::to_string(uint32_t(code)) + " at " + std::to_string(max_level));
      const GlyphBitmap g = Render(*face, code, max_level);
      ASSERT_EQ(g.levels.size(), size_t(g.width) * size_t(g.height));
      ASSERT_FALSE(g.levels.empty());
      const uint8_t top = *std::max_element(g.levels.begin(), g.levels.end());
      EXPECT_LE(top, max_level);
      EXPECT_GE(top, (max_level + 1) / 2);  // strokes come out dark, not as a faint haze
      const bool between =
          std::any_of(g.levels.begin(), g.levels.end(), [&](uint8_t v) { return v > 0 && v < max_level; });
      EXPECT_EQ(between, max_level != 1) << "anti-aliased edges";
    }
    // The anti-aliased depths are one rendering at different precision: same box, and pixels
    // blank or solid at the finest depth are blank or solid at a coarser one.
    const GlyphBitmap fine = Render(*face, code, 64), coarse = Render(*face, code, 16);
    ASSERT_EQ(fine.width, coarse.width);
    ASSERT_EQ(fine.height, coarse.height);
    EXPECT_EQ(fine.origin_x, coarse.origin_x);
    EXPECT_EQ(fine.origin_y, coarse.origin_y);
    EXPECT_EQ(fine.advance, coarse.advance);
    for (size_t i = 0; i < fine.levels.size(); ++i)
      if (fine.levels[i] == 0 || fine.levels[i] == 64) {
        EXPECT_EQ(coarse.levels[i], fine.levels[i] / 4) << i;
      }
  }
  for (int32_t bad : {-1, 0, 2, 3, 8, 63, 65, 255}) {
    GlyphBitmap g;
    EXPECT_FALSE(face->Glyph(U'A', bad, g)) << bad;
  }
}

TEST(FontFace, BlankAndMissingCharacters) {
  auto face = OpenFace("IPAGothic", 16);
  ASSERT_TRUE(face);
  for (char32_t code : {U' ', U'\u3000'}) {
    for (int32_t max_level : {1, 64}) {
      GlyphBitmap g;
      g.levels.assign(3, 1);  // whatever a previous glyph left must go
      g.width = g.height = 5;
      ASSERT_TRUE(face->Glyph(code, max_level, g)) << uint32_t(code);
      EXPECT_EQ(g.width, 0);
      EXPECT_EQ(g.height, 0);
      EXPECT_TRUE(g.levels.empty());
      EXPECT_GT(g.advance, 0);
    }
  }
  for (char32_t code : {char32_t(0x10FFFD), char32_t(0x110000), char32_t(0xFFFFFFFF)}) {
    GlyphBitmap g;
    AbcWidths abc;
    EXPECT_FALSE(face->Glyph(code, 64, g)) << uint32_t(code);
    EXPECT_FALSE(face->Abc(code, abc)) << uint32_t(code);
  }
}

TEST(FontFace, SynthesisedBoldAndItalic) {
  auto regular = OpenFace("IPAGothic", 16);
  auto bold = OpenFace("IPAGothic", 16, kFontBold);
  auto italic = OpenFace("IPAGothic", 16, kFontItalic | kFontUnderline);
  ASSERT_TRUE(regular && bold && italic);
  EXPECT_EQ(bold->Family(), "IPAGothic");
  EXPECT_EQ(bold->Metrics().ascent, regular->Metrics().ascent);
  EXPECT_GE(bold->Metrics().max_width, regular->Metrics().max_width);
  for (char32_t code : {U'A', U'l', U'I', U'あ', U' '}) {
    SCOPED_TRACE(uint32_t(code));
    const GlyphBitmap r = Render(*regular, code, 64), b = Render(*bold, code, 64), i = Render(*italic, code, 64);
    EXPECT_GE(b.advance, r.advance);
    EXPECT_EQ(i.advance, r.advance);
    if (code == U' ') continue;
    EXPECT_GT(Ink(b), Ink(r));
    EXPECT_GT(b.width, r.width);
    EXPECT_EQ(b.origin_x, r.origin_x);  // strokes grow to the right, as Windows smears them
  }
  for (char32_t code : {U'l', U'I'})
    EXPECT_GE(Lean(Render(*italic, code, 64)), Lean(Render(*regular, code, 64)) + 2) << uint32_t(code);
}

// A family with its own bold face is not emboldened on top: a fixed-pitch bold keeps the pitch
// that synthesis would widen.
TEST(FontFace, RealBoldFacesAreUsed) {
  if (!FontInstalled("DejaVu Sans Mono")) GTEST_SKIP() << "needs a fixed-pitch family with a bold face";
  auto regular = OpenFace("DejaVu Sans Mono", 32), bold = OpenFace("DejaVu Sans Mono", 32, kFontBold);
  ASSERT_TRUE(regular && bold);
  const GlyphBitmap r = Render(*regular, U'i', 64), b = Render(*bold, U'i', 64);
  EXPECT_EQ(b.advance, r.advance);
  EXPECT_GT(Ink(b), Ink(r));
  EXPECT_EQ(bold->Metrics().max_width, regular->Metrics().max_width);
}

TEST(FontFace, FixedAndProportionalPitch) {
  auto fixed = OpenFace("IPAGothic", 16), proportional = OpenFace("IPAPGothic", 16);
  ASSERT_TRUE(fixed && proportional);
  EXPECT_EQ(Render(*fixed, U'i', 64).advance, Render(*fixed, U'W', 64).advance);
  EXPECT_LT(Render(*proportional, U'i', 64).advance, Render(*proportional, U'W', 64).advance);
}

TEST(FontFace, AbcWidthsAddUpToTheAdvance) {
  for (uint8_t style : {uint8_t(0), uint8_t(kFontBold), uint8_t(kFontItalic)}) {
    auto face = OpenFace("IPAPMincho", 16, style);
    ASSERT_TRUE(face);
    for (char32_t code : {U'A', U'i', U'j', U'f', U'W', U'.', U' ', U'\u3000', U'あ', U'漢', U'」'}) {
      SCOPED_TRACE(std::to_string(style) + " U+" + std::to_string(uint32_t(code)));
      AbcWidths abc;
      ASSERT_TRUE(face->Abc(code, abc));
      const GlyphBitmap g = Render(*face, code, 64);
      EXPECT_EQ(abc.a + abc.b + abc.c, g.advance);
      EXPECT_EQ(abc.b, g.width);
      EXPECT_EQ(abc.a, g.width ? g.origin_x : g.advance);
    }
  }
}

TEST(FontFace, BadHeightsAreRefused) {
  for (int32_t height : {0, -1, -16, 1025, 5000}) {
    std::string why;
    EXPECT_EQ(FontFace::Open("IPAGothic", height, 0, why), nullptr) << height;
    EXPECT_NE(why.find("height"), std::string::npos) << why;
  }
}

}  // namespace
}  // namespace mira::platform
