// RenderGlyph with synthetic glyphs: placement and centring, the plain, outlined and shadowed
// forms pixel by pixel, joined bars, and clipping at every edge.
#include <gtest/gtest.h>

#include <memory>

#include "common/error.h"
#include "glyph_test_source.h"
#include "text/font_pixel.h"

namespace mira::test {
namespace {

constexpr uint32_t kText = 0x112233, kBorder = 0xA0B0C0, kShadow = 0x405060;

struct Surfaces {
  TDIBX colour, coverage;
  Surfaces(int w, int h) {
    colour.SetSize(w, h, 32);
    coverage.SetSize(w, h, 8);
    colour.Fill(0);
    coverage.Fill(0);
  }
  uint8_t Cov(int x, int y) { return uint8_t(coverage.GetPixel(x, y)); }
  uint32_t Col(int x, int y) { return colour.GetPixel(x, y); }
};

// A glyph made by hand (no source): w x h of coverage k.
TFontPixel Glyph(int32_t w, int32_t h, uint8_t k, int32_t size = 16) {
  TFontPixel g;
  g.Width = w, g.Height = h, g.Size = size;
  g.Bitmap.assign(size_t(w * h), k);
  g.Abc = {0, w, 0};
  return g;
}

uint32_t Toward(uint32_t from, uint32_t to, int k) {
  uint32_t out = 0;
  for (int sh = 0; sh < 24; sh += 8) {
    const int f = int(from >> sh & 255), t = int(to >> sh & 255);
    out |= uint32_t(f + k * (t - f) / 255) << sh;
  }
  return out;
}

TEST(RenderGlyph, CentringByAbcWidths) {
  struct Case {
    int32_t a, b, c, left, right_extra, cell_w, want_x;
  } cases[] = {
      {2, 10, 2, 2, 2, 24, 5 + 2},      // round(7 * 14 / 14) - 2 = 5, plus the left offset
      {0, 10, 0, 0, 0, 24, 7},          // A + C = 0: spare / 2
      {1, 10, 1, 1, 1, 24, 1 + 6},      // round(6 * 14 / 12) - 1 = 6
      {3, 10, 1, 3, 1, 24, 3 + 5},      // round(8 * 14 / 14) - 3 = 5
      {5, 10, 40, 5, 1, 24, 5},         // round(10 * 14 / 55) - 5 < 0: at least 0
      {2, 10, 2, 2, 2, 12, 2},          // no spare: no shift
      {-6, 10, -6, 0, 0, 24, 0},        // A + B + C <= 0: no shift, no division
      {-5, 10, -5, 0, 0, 24, 0},        // A + B + C == 0
      {2, 10, 12, 2, 12, 24, 2},        // offsets fill the spare: no shift
  };
  for (const Case& t : cases) {
    TFontPixel g = Glyph(10, 2, 255, 24);
    g.Abc = {t.a, t.b, t.c};
    g.LeftOffset = t.left;
    g.RightExtra = t.right_extra;
    Surfaces s(40, 30);
    TRect ink;
    g.RenderGlyph(&s.colour, &s.coverage, TRect{0, 0, t.cell_w, 24}, 0, 0, true, true, kText, 0, 0, ink);
    EXPECT_EQ(ink.Left, t.want_x) << t.a << "," << t.b << "," << t.c;
    EXPECT_EQ(ink.Width(), 10);
    EXPECT_EQ(s.Cov(t.want_x, 0), 255);
  }
  // A shift of exactly half goes to the even neighbour: (1 + 2.5) * 3 / 7 = 1.5 -> 2.
  TFontPixel g = Glyph(5, 1, 255, 8);
  g.Abc = {1, 5, 1};
  TRect ink;
  Surfaces s(10, 10);
  g.RenderGlyph(&s.colour, &s.coverage, TRect{0, 0, 8, 8}, 0, 0, true, true, kText, 0, 0, ink);
  EXPECT_EQ(ink.Left, 2);
}

TEST(RenderGlyph, PlainGlyphMergesCoverageByMaximumAndStampsTheColour) {
  Surfaces s(8, 8);
  s.coverage.SetPixel(2, 1, 200);
  TFontPixel g = Glyph(2, 1, 0);
  g.Bitmap = {100, 0};
  g.LeftOffset = 1, g.TopOffset = 1;
  g.RightExtra = 100;  // no centring
  TRect ink;
  g.RenderGlyph(&s.colour, &s.coverage, TRect{1, 0, 9, 8}, 0, 0, true, true, kText, kBorder, kShadow, ink);
  EXPECT_EQ(ink, (TRect{2, 1, 4, 2}));
  EXPECT_EQ(s.Cov(2, 1), 200);
  EXPECT_EQ(s.Col(2, 1), kText);
  EXPECT_EQ(s.Cov(3, 1), 0);
  EXPECT_EQ(s.Col(3, 1), 0u);
  // An empty glyph touches nothing.
  TFontPixel empty;
  g.RightExtra = 5;
  empty.RenderGlyph(&s.colour, &s.coverage, TRect{0, 0, 8, 8}, 2, 2, true, true, kText, kBorder, kShadow, ink);
  EXPECT_TRUE(ink.Empty());
}

TEST(RenderGlyph, BorderDilatesTheGlyph) {
  Surfaces s(10, 10);
  TFontPixel g = Glyph(2, 1, 0);
  g.Bitmap = {255, 128};
  g.RightExtra = 100;
  TRect ink;
  g.RenderGlyph(&s.colour, &s.coverage, TRect{0, 0, 10, 10}, 1, 0, true, true, kText, kBorder, 0, ink);
  EXPECT_EQ(ink, (TRect{0, 0, 4, 3}));
  // Glyph pixels at (1, 1) and (2, 1): full coverage, text over outline by their ink.
  EXPECT_EQ(s.Cov(1, 1), 255);
  EXPECT_EQ(s.Col(1, 1), kText);
  EXPECT_EQ(s.Cov(2, 1), 255);
  uint32_t mixed = 0;
  for (int sh = 0; sh < 24; sh += 8)
    mixed |= ((128 * (kText >> sh & 255) + 127 * (kBorder >> sh & 255)) >> 8) << sh;
  EXPECT_EQ(s.Col(2, 1), mixed);
  // (0, 0) is reached by the full pixel only; (3, 0) by the half one only.
  EXPECT_EQ(s.Cov(0, 0), 255);
  EXPECT_EQ(s.Col(0, 0), kBorder);
  EXPECT_EQ(s.Cov(3, 0), 128);
  EXPECT_EQ(s.Col(3, 0), Toward(0, kBorder, 128));
  EXPECT_EQ(s.Cov(4, 0), 0);
  EXPECT_EQ(s.Cov(1, 3), 0);
}

TEST(RenderGlyph, ShadowLiesUnderTheGlyph) {
  Surfaces s(10, 10);
  TFontPixel g = Glyph(2, 2, 0);
  g.Bitmap = {255, 100, 0, 0};
  g.RightExtra = 100;
  TRect ink;
  g.RenderGlyph(&s.colour, &s.coverage, TRect{0, 0, 10, 10}, 0, 1, true, true, kText, kBorder, kShadow, ink);
  EXPECT_EQ(ink, (TRect{0, 0, 3, 3}));
  EXPECT_EQ(s.Col(1, 1), kShadow);
  EXPECT_EQ(s.Cov(1, 1), 255);
  EXPECT_EQ(s.Col(2, 1), kShadow);
  EXPECT_EQ(s.Cov(2, 1), 100);
  EXPECT_EQ(s.Col(0, 0), kText);
  // (1, 0): a 100 pixel of the glyph on nothing: coverage 100, weight 255.
  EXPECT_EQ(s.Cov(1, 0), 100);
  EXPECT_EQ(s.Col(1, 0), kText);
  EXPECT_EQ(s.Cov(0, 1), 0);
  // Over earlier ink: coverage accumulates and the colour takes the glyph's share.
  Surfaces t(10, 10);
  t.coverage.SetPixel(5, 5, 200);
  t.colour.SetPixel(5, 5, kShadow);
  TFontPixel one = Glyph(1, 1, 100);
  one.RightExtra = 100;
  one.RenderGlyph(&t.colour, &t.coverage, TRect{5, 5, 9, 9}, 0, 1, true, true, kText, kBorder, kShadow, ink);
  const int c = 200 + 100 * 55 / 255;
  EXPECT_EQ(t.Cov(5, 5), c);
  uint32_t want = 0;
  const int w = 100 * 255 / c;
  for (int sh = 0; sh < 24; sh += 8)
    want |= ((w * (kText >> sh & 255) + (255 - w) * (kShadow >> sh & 255)) >> 8) << sh;
  EXPECT_EQ(t.Col(5, 5), want);
}

TEST(RenderGlyph, BorderAndShadowTogether) {
  Surfaces s(10, 10);
  TFontPixel g = Glyph(1, 1, 255);
  g.RightExtra = 100;
  TRect ink;
  g.RenderGlyph(&s.colour, &s.coverage, TRect{0, 0, 10, 10}, 1, 2, true, true, kText, kBorder, kShadow, ink);
  EXPECT_EQ(ink, (TRect{0, 0, 5, 5}));
  EXPECT_EQ(s.Col(1, 1), kText);
  EXPECT_EQ(s.Col(0, 0), kBorder);
  EXPECT_EQ(s.Col(2, 2), kBorder);   // the outline lies over the shadow's core
  EXPECT_EQ(s.Col(3, 3), kShadow);   // the shadow's core
  EXPECT_EQ(s.Col(4, 4), kShadow);   // the shadow's outline
  EXPECT_EQ(s.Cov(4, 4), 255);
  EXPECT_EQ(s.Cov(4, 0), 0);
}

TEST(RenderGlyph, UnderlinesOfARunJoin) {
  Surfaces s(40, 20);
  TFontPixel g = Glyph(2, 2, 255);
  g.Style = FS_UNDERLINE;
  g.UnderlineThickness = 1;
  g.RightExtra = 100;
  TRect ink;
  for (int i = 0; i < 3; ++i)
    g.RenderGlyph(&s.colour, &s.coverage, TRect{2 + 10 * i, 0, 12 + 10 * i, 10}, 0, 0, i == 0, i == 2, kText, 0, 0,
                  ink);
  for (int x = 0; x < 40; ++x) EXPECT_EQ(s.Cov(x, 9), x >= 2 && x < 32 ? 255 : 0) << x;
  EXPECT_EQ(ink.Bottom, 10);

  // With an outline and a shadow: the band is shortened by them only at the run's ends.
  Surfaces t(40, 20);
  for (int i = 0; i < 2; ++i)
    g.RenderGlyph(&t.colour, &t.coverage, TRect{2 + 10 * i, 0, 12 + 10 * i, 12}, 1, 1, i == 0, i == 1, kText, kBorder,
                  kShadow, ink);
  // Text bar: rows 12 - 1 - 1 - 1 = 9; from 2 + 1 to 22 - 1 - 1.
  // The shadow of the outline shows one pixel right of the band's end.
  for (int x = 0; x < 40; ++x)
    EXPECT_EQ(t.Col(x, 9), x >= 3 && x < 20 ? kText : x >= 2 && x < 21 ? kBorder : x == 21 ? kShadow : 0u) << x;
  for (int x = 2; x < 21; ++x) EXPECT_EQ(t.Col(x, 8), kBorder) << x;
  for (int x = 2; x < 21; ++x) EXPECT_EQ(t.Col(x, 10), kBorder) << x;
  for (int x = 3; x < 22; ++x) EXPECT_EQ(t.Col(x, 11), kShadow) << x;
  EXPECT_EQ(t.Cov(22, 11), 0);
}

TEST(RenderGlyph, StrikeOutBar) {
  Surfaces s(20, 20);
  TFontPixel g = Glyph(1, 1, 255);
  g.Style = FS_STRIKEOUT;
  g.StrikeOutPos = 6;
  g.StrikeOutThickness = 2;
  g.RightExtra = 100;
  TRect ink;
  g.RenderGlyph(&s.colour, &s.coverage, TRect{0, 0, 10, 10}, 0, 0, true, true, kText, 0, 0, ink);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(s.Cov(5, y), y == 6 || y == 7 ? 255 : 0) << y;
  EXPECT_EQ(ink, (TRect{0, 0, 10, 8}));
}

TEST(RenderGlyph, EveryWriteIsClipped) {
  TFontPixel g = Glyph(6, 6, 255, 16);
  g.Style = FS_UNDERLINE | FS_STRIKEOUT;
  g.UnderlineThickness = 2, g.StrikeOutThickness = 2, g.StrikeOutPos = 3;
  g.RightExtra = 100;
  const TRect cells[] = {{-4, -4, 6, 6}, {6, 6, 16, 16}, {-100, 3, 200, 13}, {0, 0, 100000, 8},
                         {INT32_MAX - 10, 0, INT32_MAX, 10}, {INT32_MIN, INT32_MIN, INT32_MIN + 10, INT32_MIN + 10},
                         {-3, INT32_MIN, INT32_MAX, INT32_MAX}};
  for (const TRect& cell : cells) {
    for (int border : {0, 3, 1000}) {
      for (int shadow : {0, 2, 1000}) {
        Surfaces s(8, 8);
        TDIBX small_colour;
        small_colour.SetSize(3, 3, 32);
        TRect ink;
        for (bool last : {false, true})
          g.RenderGlyph(&small_colour, &s.coverage, cell, border, shadow, !last, last, kText, kBorder, kShadow, ink);
        EXPECT_TRUE(ink.Empty() || (ink.Left >= 0 && ink.Top >= 0 && ink.Right <= 8 && ink.Bottom <= 8));
      }
    }
  }
  // No colour surface: coverage only.
  Surfaces s(8, 8);
  TRect ink;
  g.RenderGlyph(nullptr, &s.coverage, TRect{0, 0, 8, 8}, 1, 1, true, true, kText, kBorder, kShadow, ink);
  EXPECT_EQ(s.Cov(1, 1), 255);
  // A coverage surface of another depth is refused, not written as if it were 8 bits.
  EXPECT_THROW(g.RenderGlyph(nullptr, &s.colour, TRect{0, 0, 8, 8}, 0, 0, true, true, kText, 0, 0, ink), EMiraError);
}

TEST(RenderGlyph, SixteenBitColourSurface) {
  TDIBX colour, coverage;
  colour.SetSize(4, 4, 16);
  coverage.SetSize(4, 4, 8);
  colour.Fill(0);
  coverage.Fill(0);
  TFontPixel g = Glyph(1, 1, 255);
  g.RightExtra = 100;
  TRect ink;
  const uint32_t text = uint32_t(colour.ColorToPixel(0x0000FF)), border = uint32_t(colour.ColorToPixel(0xFF0000));
  g.RenderGlyph(&colour, &coverage, TRect{0, 0, 4, 4}, 1, 0, true, true, text, border, 0, ink);
  EXPECT_EQ(colour.GetPixel(1, 1), text);
  EXPECT_EQ(colour.GetPixel(0, 0), border);
}

}  // namespace
}  // namespace mira::test

namespace mira::test {
namespace {

// The outline written pixel by pixel exactly as described: every reached pixel of every inked
// one, in order. RenderGlyph takes a shorter way for solid pixels and must give the same.
void NaiveOutline(const TFontPixel& g, int b, TDIBX& colour, TDIBX& coverage, uint32_t text, uint32_t border) {
  for (int j = 0; j < g.Height; ++j)
    for (int i = 0; i < g.Width; ++i) {
      const int k = g.Bitmap[size_t(j * g.Width + i)];
      if (!k) continue;
      for (int dy = -b; dy <= b; ++dy)
        for (int dx = -b; dx <= b; ++dx) {
          if (!dx && !dy) continue;
          const int x = b + i + dx, y = b + j + dy;
          const int c = int(coverage.GetPixel(x, y));
          coverage.SetPixel(x, y, uint32_t(c + k * (255 - c) / 255));
          colour.SetPixel(x, y, k == 255 ? border : Toward(colour.GetPixel(x, y), border, k));
        }
    }
  for (int j = 0; j < g.Height; ++j)
    for (int i = 0; i < g.Width; ++i) {
      const uint32_t k = g.Bitmap[size_t(j * g.Width + i)];
      if (!k) continue;
      coverage.SetPixel(b + i, b + j, 255);
      uint32_t out = 0;
      for (int sh = 0; sh < 24; sh += 8)
        out |= ((k * (text >> sh & 255) + (255 - k) * (border >> sh & 255)) >> 8) << sh;
      colour.SetPixel(b + i, b + j, k == 255 ? text : out);
    }
}

TEST(RenderGlyph, OutlineEqualsThePixelByPixelRule) {
  uint32_t seed = 7;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 40; ++round) {
    const int w = 1 + int(next(9)), h = 1 + int(next(9)), b = 1 + int(next(4));
    TFontPixel g = Glyph(w, h, 0);
    g.RightExtra = 1000;
    for (uint8_t& v : g.Bitmap) {
      const uint32_t r = next(4);
      v = r == 0 ? 0 : r == 1 ? 255 : uint8_t(1 + next(254));
    }
    Surfaces fast(w + 2 * b, h + 2 * b), slow(w + 2 * b, h + 2 * b);
    for (int y = 0; y < h + 2 * b; ++y)
      for (int x = 0; x < w + 2 * b; ++x) {
        const uint32_t c = next(256), p = next(0x1000000);
        fast.coverage.SetPixel(x, y, c), slow.coverage.SetPixel(x, y, c);
        fast.colour.SetPixel(x, y, p), slow.colour.SetPixel(x, y, p);
      }
    TRect ink;
    g.RenderGlyph(&fast.colour, &fast.coverage, TRect{0, 0, 1000, 1000}, b, 0, true, true, kText, kBorder, 0, ink);
    NaiveOutline(g, b, slow.colour, slow.coverage, kText, kBorder);
    for (int y = 0; y < h + 2 * b; ++y)
      for (int x = 0; x < w + 2 * b; ++x) {
        ASSERT_EQ(fast.Cov(x, y), slow.Cov(x, y)) << round << " at " << x << "," << y;
        ASSERT_EQ(fast.Col(x, y), slow.Col(x, y)) << round << " at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace mira::test
