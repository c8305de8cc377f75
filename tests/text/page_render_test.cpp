// Page pixels: characters rendered into the page surfaces and composited onto a target, every
// write clipped; a page with ruby, a link and outlines against a golden picture (IPA faces).
#include <gtest/gtest.h>

#include <cstdlib>

#include "glyph_golden.h"
#include "glyph_test_source.h"
#include "markup_fixture.h"
#include "text/font_pixel.h"

namespace mira::test {
namespace {

struct RenderFixture : MarkupLayout {
  TFontPixelManager manager;
  TTestGlyphSource* source;
  TDIBX target;

  explicit RenderFixture(int width, int height = 40)
      : MarkupLayout(width, height, 16), manager(std::make_unique<TTestGlyphSource>()) {
    source = static_cast<TTestGlyphSource*>(&manager.Source());
    for (uint16_t c : {uint16_t('a'), uint16_t('b'), uint16_t('x'), uint16_t(0x82A0)})
      source->Box(c, 8, 10, 64, 2, 12, 12);
    w.Glyphs = &manager;
    w.FadeTime = 0;
    w.Left = 5;
    w.Top = 3;
    target.SetSize(width + 20, height + 10, 32);
    target.Fill(0x123456);
    w.Target = &target;
  }
  void Show(const std::string& text) {
    Lay(text);
    pages[0]->Render(false);
    pages[0]->Draw();
  }
  // Whether a pixel of the target is (nearly: blending rounds) the colour c (0x00RRGGBB).
  bool Near(int x, int y, uint32_t c) {
    const uint32_t p = target.GetPixel(x, y);
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int(p >> shift & 255) - int(c >> shift & 255)) > 2) return false;
    return true;
  }
  int Inked(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += target.GetPixel(x, y) != 0x123456;
    return n;
  }
};

TEST(PageRender, CharactersLandInTheirCells) {
  RenderFixture f(64);
  f.w.FontColor = 0x0000FF;  // red
  f.Show("ab");
  const TRect a = static_cast<TWdChar*>(f.w.Glyph(0))->InkRect;
  const TRect b = static_cast<TWdChar*>(f.w.Glyph(1))->InkRect;
  EXPECT_EQ(a.Width(), 8);
  EXPECT_EQ(a.Height(), 10);
  EXPECT_EQ(b.Left - a.Left, 16);
  EXPECT_GE(a.Left, 0);
  EXPECT_LE(a.Right, 16);
  EXPECT_EQ(f.w.CoverageSurface.GetPixel(a.Left, a.Top), 255u);
  EXPECT_TRUE(f.Near(5 + a.Left, 3 + a.Top, 0xFF0000));
  EXPECT_EQ(f.Inked(0, 0, f.target.Width(), f.target.Height()), 160);
  // Alpha 0 draws nothing.
  f.target.Fill(0x123456);
  static_cast<TWdReal*>(f.w.Glyph(0))->SetAlpha(0);
  f.pages[0]->Draw();
  EXPECT_EQ(f.Inked(0, 0, f.target.Width(), f.target.Height()), 80);
}

TEST(PageRender, EveryWriteIsClipped) {
  struct Case {
    const char* text;
    int width;
  } cases[] = {
      {"abababab", 20},                                           // a run wider than the page
      {"<DIV ALIGN=right>abababab", 20},                          // right-aligned, starts left of 0
      {"<DIV ALIGN=center>abababab", 20},
      {"<RUBY VALUE=abababab>a</RUBY>", 20},                      // ruby starting left of x = 0
      {"<FONT BORDER=32 SHADOW=256>ab", 20},                      // ink grown by outline and shadow
      {"<FONT SIZE=1024>a", 20},
  };
  for (const Case& c : cases) {
    RenderFixture f(c.width);
    f.Show(c.text);
    // Nothing outside the text area (Left 5, Top 3, width x 40) changes.
    EXPECT_EQ(f.Inked(0, 0, 5, f.target.Height()), 0) << c.text;
    EXPECT_EQ(f.Inked(5 + c.width, 0, f.target.Width(), f.target.Height()), 0) << c.text;
    EXPECT_EQ(f.Inked(0, 43, f.target.Width(), f.target.Height()), 0) << c.text;
  }
}

TEST(PageRender, HoverRecoloursTheLinkRun) {
  RenderFixture f(64);
  f.w.LinkColor = 0xFF0000;   // blue
  f.w.HoverColor = 0x00FF00;  // green
  f.Show("x<A HREF=h>ab</A>");
  // A point inside the second character's box (the first has no link and no underline).
  const TRect x = static_cast<TWdChar*>(f.w.Glyph(0))->InkRect;
  const int px = 5 + x.Left + 16 + 1, py = 3 + x.Top + 1;
  EXPECT_TRUE(f.Near(px, py, 0x0000FF));
  f.pages[0]->HoverAt(20, 10);
  EXPECT_FALSE(f.pages[0]->TakeChanged().empty());
  f.pages[0]->Draw();
  EXPECT_TRUE(f.Near(px, py, 0x00FF00));
}

// ---- the installed fonts

TEST(PagePicture, MatchesTheGoldenPicture) {
  TFontPixelManager manager(MakeOutlineGlyphSource());
  MarkupLayout l(300, 90, 20);
  l.w.Glyphs = &manager;
  l.w.FadeTime = 0;
  l.w.Left = 6;
  l.w.Top = 4;
  l.w.FontColor = 0xFFFFFF;
  TDIBX target;
  target.SetSize(312, 100, 32);
  target.Fill(0x203040);
  l.w.Target = &target;
  l.Lay("<RUBY VALUE=かんじ>漢字</RUBY>とルビ、<A HREF=x>リンク</A><BR>"
        "<FONT BORDER=2 BCOLOR=#800000 SHADOW=2 SCOLOR=#101010 SIZE=24>縁と影</FONT> <U>Under</U> <I>it</I>");
  l.pages[0]->Render(false);
  l.pages[0]->Draw();
  ExpectGoldenPicture(target, "page_golden.png");
}

}  // namespace
}  // namespace mira::test
