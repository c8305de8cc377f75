// Captions: the label's lines, sizes and zoom through a glyph source of the test's own, text that
// goes away leaving nothing drawn, and the bitmap-font caption's character map and cells.
#include "common/error.h"
#include "component_fixture.h"
#include "components/cg_label.h"
#include "components/label.h"
#include "text/font_pixel.h"
#include "text/glyph_test_source.h"

namespace mira::test {

namespace {

class TextControlsTest : public ComponentTest {
 public:
  TextControlsTest() {
    RegisterValueControls();
    auto source = std::make_unique<TTestGlyphSource>();
    // "a" and "b": 6 x 8 boxes on 8-pixel advances.
    source->Box('a', 6, 8, 64, 1, 10, 8);
    source->Box('b', 6, 8, 64, 1, 10, 8);
    glyphs = std::make_unique<TFontPixelManager>(std::move(source));
    TMiraLabel::SetGlyphs(glyphs.get());
  }
  ~TextControlsTest() override { TMiraLabel::SetGlyphs(nullptr); }
  TMiraLabel* MakeLabel(const std::string& text) {
    TMiraLabel* l = Make<TMiraLabel>("l");
    l->SetVisible(true);
    l->SetIntProp(PR_FONTHEIGHT, 16);
    l->SetIntProp(PR_FONTCOLOR, 0xFFFFFF);
    l->SetStrProp(PR_TEXT, text);
    return l;
  }
  std::unique_ptr<TFontPixelManager> glyphs;
};

TEST_F(TextControlsTest, LabelLinesSizesAndZoom) {
  TMiraLabel* l = MakeLabel("ab\r\nb\r\n");
  EXPECT_EQ(l->GetStrProp(PR_TEXT), "ab\r\nb");
  ASSERT_GT(l->TextWidth(), 0);
  EXPECT_EQ(l->TextHeight(), 2 * 16);
  EXPECT_EQ(l->Width(), l->TextWidth());
  EXPECT_EQ(l->LineRects().size(), 2u);
  const TPicture plain = Shown();
  EXPECT_FALSE(plain == Background());
  l->SetIntProp(PR_ZOOMX, 512);
  EXPECT_EQ(l->Width(), 2 * l->TextWidth());
  EXPECT_FALSE(Shown() == plain);
  // Lone CR and LF split lines too.
  l->SetStrProp(PR_TEXT, "a\rb\nab");
  EXPECT_EQ(l->GetStrProp(PR_TEXT), "a\r\nb\r\nab");
  EXPECT_EQ(l->TextHeight(), 3 * 16);
}

TEST_F(TextControlsTest, LabelWithoutSizeDrawsNothingStale) {
  TMiraLabel* l = MakeLabel("ab");
  EXPECT_FALSE(Shown() == Background());
  l->SetStrProp(PR_TEXT, "");
  EXPECT_EQ(l->Width(), 0);
  EXPECT_TRUE(Shown() == Background());
  l->SetStrProp(PR_TEXT, "ab");
  l->SetIntProp(PR_FONTHEIGHT, -16);  // lines of negative height
  EXPECT_EQ(l->Height(), 0);
  EXPECT_TRUE(Shown() == Background());
  l->SetIntProp(PR_FONTHEIGHT, 16);
  l->SetIntProp(PR_ANGLE, 32);  // turned: still drawn, from the same surfaces
  EXPECT_FALSE(Shown() == Background());
}

TEST_F(TextControlsTest, LabelRecordLoadsIntoTheSamePicture) {
  TMiraLabel* l = MakeLabel("ab\r\nba");
  l->SetIntProp(PR_LEFT, 3);
  l->SetIntProp(PR_HALIGN, 1);
  l->SetFlagProp(PR_FLIPH, true);
  l->SetIntProp(PR_ZOOMY, 384);
  const TPicture before = Shown();
  const std::vector<uint8_t> bytes = Saved(scene);
  TMiraBaseList loaded(kW, kH);
  loaded.ActiveScreen()->SetIntProp(PR_COLOR, kBackground);
  Load(loaded, bytes);
  EXPECT_EQ(Saved(loaded), bytes);
  const TPicture after = Shown(loaded);
  EXPECT_TRUE(after == before) << FirstDifference(after, before);
  ExpectCutsLoadOrAreRefused(bytes, 3);
}

TEST_F(TextControlsTest, BitmapFontCellsAndMap) {
  Write("digits.rim", MakeRim({Gradient(160, 16, 7)}));  // ten 16 x 16 cells
  TMiraCGLabel* c = Make<TMiraCGLabel>("c");
  c->SetVisible(true);
  c->SetStrProp(PR_SOURCE, "digits.rim");
  c->SetStrProp(PR_MAPTEXT, "0123456789");
  c->SetIntProp(PR_GLYPHWIDTH, 16);
  c->SetIntProp(PR_GLYPHHEIGHT, 16);
  c->SetStrProp(PR_TEXT, "42");
  EXPECT_EQ(c->Width(), 32);
  EXPECT_EQ(c->GlyphLines(), (std::vector<std::vector<int32_t>>{{4, 2}}));
  EXPECT_TRUE(Shown() == Background());  // Alpha starts at 0
  c->SetIntProp(PR_ALPHA, 255);
  const TPicture font = Decoded(MakeRim({Gradient(160, 16, 7)}), 0);
  TPicture expected = Background();
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      expected.At(x, y) = font.At(4 * 16 + x, y);
      expected.At(16 + x, y) = font.At(2 * 16 + x, y);
    }
  const TPicture shown = Shown();
  EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected);
  c->SetStrProp(PR_TEXT, "4x2");
  EXPECT_EQ(c->Width(), 48);
  EXPECT_EQ(c->GlyphLines(), (std::vector<std::vector<int32_t>>{{4, -1, 2}}));
  // Whole characters only: the single byte 0xA0 is not the trail byte of the map's "あ".
  c->SetStrProp(PR_MAPTEXT, "\x82\xA0\xA0");
  c->SetStrProp(PR_TEXT, "\xA0\x82\xA0");
  EXPECT_EQ(c->GlyphLines(), (std::vector<std::vector<int32_t>>{{2, 0}}));
  // Glyph sizes of 0 or less store 1.
  c->SetIntProp(PR_GLYPHWIDTH, 0);
  EXPECT_EQ(c->GetIntProp(PR_GLYPHWIDTH), 1);
}

}  // namespace
}  // namespace mira::test
