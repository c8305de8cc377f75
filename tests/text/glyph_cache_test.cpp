// The glyph cache: tone tables, quality levels, keys, the most-recently-used eviction and the
// glyph figures, with synthetic glyphs; and the installed fonts behind the same interface.
#include <gtest/gtest.h>

#include <memory>

#include "glyph_test_source.h"
#include "text/font_pixel.h"

namespace mira::test {
namespace {

struct GlyphCache : ::testing::Test {
  TTestGlyphSource* source = new TTestGlyphSource;
  TFontPixelManager manager{std::unique_ptr<TGlyphSource>(source)};
};

TEST(ToneTables, EndsAndPrintedValues) {
  EXPECT_EQ(kToneLevel1.front(), 0);
  EXPECT_EQ(kToneLevel1.back(), 255);
  EXPECT_EQ(kToneLevel2[8], 159);
  EXPECT_EQ(kToneLevel2.back(), 255);
  EXPECT_EQ(kToneLevel3[32], 143);
  EXPECT_EQ(kToneLevel3[64], 255);
  EXPECT_EQ(kToneLevel3[1], 18);
  EXPECT_EQ(kToneLevel3[24], 119);
  for (size_t i = 1; i < kToneLevel3.size(); ++i) EXPECT_LT(kToneLevel3[i - 1], kToneLevel3[i]) << i;
}

TEST_F(GlyphCache, EachQualityLevelMapsItsGreyStepsThroughItsTable) {
  // One pixel per grey step of 64: the source scales them to the level's steps.
  TGlyphImage& g = source->Box('A', 65, 1, 0, 1, 12, 70);
  for (int i = 0; i <= 64; ++i) g.Levels[size_t(i)] = uint8_t(i);
  for (int level = 0; level <= 3; ++level) {
    manager.SetQuality(level);
    const TFontPixel& p = manager.GlyphFor('A', "f", 16, 0);
    ASSERT_EQ(p.Width, 65);
    EXPECT_EQ(p.Quality, level);
    for (int i = 0; i <= 64; ++i) {
      uint8_t want = 0;
      if (level == 0) want = i >= 32 ? 255 : 0;
      if (level == 1) want = kToneLevel1[size_t((i * 4 + 32) / 64)];
      if (level == 2) want = kToneLevel2[size_t((i * 16 + 32) / 64)];
      if (level == 3) want = kToneLevel3[size_t(i)];
      EXPECT_EQ(p.Bitmap[size_t(i)], want) << "level " << level << " step " << i;
    }
  }
  EXPECT_EQ(manager.CachedCount(), 4u);  // the level is part of the key
}

TEST_F(GlyphCache, FiguresOfAGlyph) {
  source->Box(0x88A0, 10, 12, 64, 3, 13, 16);  // a double-byte character
  const TFontPixel& p = manager.GlyphFor(0x88A0, "f", 16, FS_UNDERLINE | FS_STRIKEOUT);
  EXPECT_EQ(source->face, "f");
  EXPECT_EQ(p.LeftOffset, 3);
  EXPECT_EQ(p.TopOffset, 14 - 13);
  EXPECT_EQ(p.RightExtra, 16 - 10 - 3);
  EXPECT_EQ(p.UnderlineThickness, 1);
  EXPECT_EQ(p.StrikeOutPos, 14 - 5);
  EXPECT_EQ(p.StrikeOutThickness, 1);
  EXPECT_EQ(p.Abc.A + p.Abc.B + p.Abc.C, 16);
  // A box left of the pen or above the ascent is not moved out of the cell.
  source->Box('L', 4, 4, 64, -2, 20, 6);
  const TFontPixel& q = manager.GlyphFor('L', "f", 16, 0);
  EXPECT_EQ(q.LeftOffset, 0);
  EXPECT_EQ(q.TopOffset, 0);
  EXPECT_EQ(q.UnderlineThickness, 0);
}

TEST_F(GlyphCache, BlankAndMissingCharactersStillAdvance) {
  source->Box(' ', 0, 0, 0, 0, 0, 8);
  const TFontPixel& space = manager.GlyphFor(' ', "f", 16, 0);
  EXPECT_TRUE(space.Empty());
  EXPECT_EQ(space.RightExtra, 8);
  // No glyph at all: empty, advancing by its cell share, and the quality stays.
  const TFontPixel& missing = manager.GlyphFor(0x889F, "f", 16, 0);
  EXPECT_TRUE(missing.Empty());
  EXPECT_EQ(missing.RightExtra, 16);
  EXPECT_EQ(manager.GlyphFor('~', "f", 16, 0).RightExtra, 8);
  EXPECT_EQ(manager.Quality(), 3);
}

TEST_F(GlyphCache, AGlyphWithoutGreyFormFallsBackAloneToThePlainBitmap) {
  source->Box('B', 2, 1, 20, 0, 10, 8).Levels = {20, 40};
  source->no_grey.insert('B');
  source->Box('C', 1, 1, 40, 0, 10, 8);
  const TFontPixel& b = manager.GlyphFor('B', "f", 16, 0);
  EXPECT_EQ(b.Bitmap, (std::vector<uint8_t>{0, 255}));
  EXPECT_EQ(b.Quality, 3);  // found again under the level it was asked for
  EXPECT_EQ(manager.Quality(), 3);
  EXPECT_EQ(manager.GlyphFor('C', "f", 16, 0).Bitmap[0], kToneLevel3[40]);
  const int calls = source->glyph_calls;
  manager.GlyphFor('B', "f", 16, 0);
  EXPECT_EQ(source->glyph_calls, calls);
}

TEST_F(GlyphCache, KeysAndTheFontSwitch) {
  source->Box('A', 1, 1, 64, 0, 10, 8);
  manager.GlyphFor('A', "f", 16, 0);
  manager.GlyphFor('A', "f", 16, 0);
  EXPECT_EQ(source->glyph_calls, 1);
  EXPECT_EQ(source->select_calls, 1);
  manager.GlyphFor('A', "g", 16, 0);
  manager.GlyphFor('A', "g", 17, 0);
  manager.GlyphFor('A', "g", 17, FS_BOLD);
  EXPECT_EQ(manager.CachedCount(), 4u);
  EXPECT_EQ(source->select_calls, 4);
  EXPECT_EQ(source->style, FS_BOLD);
  // Same low byte, other character: its own entry in the same bucket.
  source->Box(0x8341, 1, 1, 64, 0, 10, 8);
  manager.GlyphFor(0x8341, "g", 17, FS_BOLD);
  EXPECT_EQ(manager.CachedCount(), 5u);
  EXPECT_TRUE(manager.IsCached('A', "g", 17, FS_BOLD));
  // Sizes beyond the bounds are clamped before they reach the font.
  manager.GlyphFor('A', "g", 100000, 0);
  EXPECT_EQ(source->size, kMaxGlyphSize);
  manager.GlyphFor('A', "g", -5, 0);
  EXPECT_EQ(source->size, 1);
}

TEST_F(GlyphCache, The257thGlyphEvictsTheLeastRecentlyUsed) {
  for (int c = 0; c < 300; ++c) source->Box(uint16_t(0x8140 + c), 1, 1, 64, 0, 10, 8);
  for (int c = 0; c < 256; ++c) manager.GlyphFor(uint16_t(0x8140 + c), "f", 16, 0);
  EXPECT_EQ(manager.CachedCount(), 256u);
  manager.GlyphFor(0x8140, "f", 16, 0);  // the oldest becomes the newest
  manager.GlyphFor(uint16_t(0x8140 + 256), "f", 16, 0);
  EXPECT_EQ(manager.CachedCount(), 256u);
  EXPECT_TRUE(manager.IsCached(0x8140, "f", 16, 0));
  EXPECT_FALSE(manager.IsCached(0x8141, "f", 16, 0));
  EXPECT_TRUE(manager.IsCached(0x8142, "f", 16, 0));
  // A long stream of new glyphs keeps exactly the last 256.
  for (int c = 0; c < 300; ++c) manager.GlyphFor(uint16_t(0x8140 + c), "f", 16, 0);
  EXPECT_EQ(manager.CachedCount(), 256u);
  EXPECT_FALSE(manager.IsCached(uint16_t(0x8140 + 43), "f", 16, 0));
  EXPECT_TRUE(manager.IsCached(uint16_t(0x8140 + 44), "f", 16, 0));
  manager.Clear();
  EXPECT_EQ(manager.CachedCount(), 0u);
}

// ---- the installed fonts

struct OutlineGlyphs : ::testing::Test {
  TFontPixelManager manager{MakeOutlineGlyphSource()};
};

TEST_F(OutlineGlyphs, KanjiSpaceAndAFaceThatIsNotInstalled) {
  const uint16_t kan = 0x8ABF;  // 漢
  const TFontPixel& g = manager.GlyphFor(kan, "ＭＳ ゴシック", 24, 0);
  ASSERT_FALSE(g.Empty());
  EXPECT_LE(g.Width, 24);
  EXPECT_LE(g.TopOffset + g.Height, 24);
  int full = 0;
  for (uint8_t v : g.Bitmap) full += v == 255;
  EXPECT_GT(full, 20);
  const std::vector<uint8_t> gothic = g.Bitmap;
  EXPECT_EQ(manager.GlyphFor(kan, "NoSuchFaceAtAll", 24, 0).Bitmap, gothic);
  EXPECT_NE(manager.GlyphFor(kan, "ＭＳ 明朝", 24, 0).Bitmap, gothic);

  const TFontPixel& space = manager.GlyphFor(' ', "ＭＳ ゴシック", 16, 0);
  EXPECT_TRUE(space.Empty());
  EXPECT_EQ(space.RightExtra, 8);  // half a cell in the fixed-pitch face
  const TFontPixel& wide = manager.GlyphFor(0x8140, "ＭＳ ゴシック", 16, 0);  // ideographic space
  EXPECT_TRUE(wide.Empty());
  EXPECT_GT(wide.RightExtra, 12);  // about a cell (the face's em is a little under its cell)

  // A character the font has no glyph for is empty, advances, and keeps the quality.
  const TFontPixel& none = manager.GlyphFor(0xF040, "ＭＳ ゴシック", 16, 0);  // user-defined area
  EXPECT_TRUE(none.Empty());
  EXPECT_EQ(none.RightExtra, 16);
  EXPECT_EQ(manager.Quality(), 3);
}

TEST_F(OutlineGlyphs, PlainBitmapsAtLevelZero) {
  manager.SetQuality(0);
  const TFontPixel& g = manager.GlyphFor(0x82A0, "ＭＳ ゴシック", 16, FS_BOLD);  // あ
  ASSERT_FALSE(g.Empty());
  for (uint8_t v : g.Bitmap) EXPECT_TRUE(v == 0 || v == 255);
}

}  // namespace
}  // namespace mira::test
