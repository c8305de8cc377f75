// Label lists: measuring, rendering and drawing (synthetic glyphs and a golden picture with the
// installed fonts), and the settings stream at each of its versions.
#include <gtest/gtest.h>

#include <memory>

#include "common/error.h"
#include "data/stream.h"
#include "glyph_golden.h"
#include "glyph_test_source.h"
#include "text/label_list.h"

namespace mira::test {
namespace {

struct Labels : ::testing::Test {
  TTestGlyphSource* source = new TTestGlyphSource;
  TFontPixelManager manager{std::unique_ptr<TGlyphSource>(source)};
  TTpLabelList list{&manager};
};

TEST_F(Labels, MeasureAddsBordersAndALastNegativeC) {
  source->Box('a', 4, 6, 64, 1, 10, 6);    // A 1, B 4, C 1
  source->Box('b', 6, 6, 64, 1, 10, 5);    // A 1, B 6, C -2
  source->Box(0x82A0, 12, 12, 64, 2, 13, 16);
  TTpLabelDIB& l = list.Add("ab");
  TTpLabelDIB& m = list.Add("b\x82\xA0" "a");
  list.SetBorder(2);
  list.Measure();
  EXPECT_EQ(l.CharWidths(), (std::vector<int32_t>{6 + 4, 5 + 4 + 2}));
  EXPECT_EQ(l.Width(), 21);
  EXPECT_EQ(l.Height(), 16 + 4);
  EXPECT_EQ(m.CharWidths(), (std::vector<int32_t>{5 + 4, 16 + 4, 6 + 4}));
  EXPECT_EQ(source->face, "ＭＳ Ｐゴシック");
  EXPECT_EQ(source->size, 12);
  // A character without a glyph still takes its place.
  TTpLabelDIB& n = list.Add("\x88\x9F");
  list.Measure();
  EXPECT_EQ(n.Width(), 12 + 4);
}

TEST_F(Labels, RenderAndDrawInTheTargetsDepth) {
  source->Box('a', 2, 2, 64, 1, 12, 4);
  TDIBX target;
  target.SetSize(20, 20, 32);
  target.Fill(0x000000);
  list.SetTarget(&target);
  list.SetColor(0x0000FF);  // red
  TTpLabelDIB& l = list.Add("aa");
  l.Draw(3, 4);
  EXPECT_EQ(l.ColourSurface().BitCount(), 32);
  EXPECT_EQ(l.CoverageSurface().Width(), 8);
  EXPECT_EQ(l.CoverageSurface().Height(), 16);
  // Plain labels draw their coverage in Color (full coverage at Alpha 255 blends to 254): the
  // glyph's box is at top offset 14 - 12 = 2.
  EXPECT_EQ(target.GetPixel(3 + 1, 4 + 2), 0xFE0000u);
  EXPECT_EQ(target.GetPixel(3 + 5, 4 + 3), 0xFE0000u);
  EXPECT_EQ(target.GetPixel(3, 4), 0u);
  // With an outline the colour surface is drawn through the coverage.
  list.SetBorder(1);
  list.SetBorderColor(0x00FF00);
  target.Fill(0);
  l.Draw(0, 0);
  EXPECT_EQ(l.CoverageSurface().Height(), 18);
  EXPECT_EQ(target.GetPixel(1 + 1, 2 + 1), 0xFF0000u);
  EXPECT_EQ(target.GetPixel(1, 2), 0x00FF00u);
  // Another target depth renders again.
  TDIBX target16;
  target16.SetSize(20, 20, 16);
  list.SetTarget(&target16);
  l.Render();
  EXPECT_EQ(l.ColourSurface().BitCount(), 16);
  list.SetTarget(&target);
  l.Draw(0, 0);
  EXPECT_EQ(l.ColourSurface().BitCount(), 32);
  // Empty text and enormous numbers draw nothing harmful.
  list.Add("");
  list[1].Draw(0, 0);
  list.SetFontHeight(INT32_MAX);
  list.SetBorder(INT32_MAX);
  list.SetShadow(-7);
  l.Draw(-5, -5);
  EXPECT_LE(l.CoverageSurface().Width(), 4096);
}

// ---- settings stream

// The stream as it is stored, written here independently of the list.
struct SettingsBytes {
  std::vector<uint8_t> b;
  SettingsBytes& I(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return *this;
  }
  SettingsBytes& S(const std::string& s) {
    I(int32_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  SettingsBytes& B(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  SettingsBytes& Metrics(uint8_t seed) {
    for (size_t i = 0; i < kOutlineMetricsSize; ++i) b.push_back(uint8_t(seed + i * 7));
    return *this;
  }
};

TMemoryStream StreamOf(const std::vector<uint8_t>& b) {
  TMemoryStream s;
  s.WriteBuffer(b.data(), int64_t(b.size()));
  s.Seek(0, TSeekOrigin::Beginning);
  return s;
}

TEST_F(Labels, SettingsStreamAtEveryVersion) {
  struct Case {
    int32_t version, stored_anti_alias, anti_alias;
    bool shadow;
  } cases[] = {{100, 1, 0}, {108, 2, 3}, {108, 0, 0}, {109, 1, 1}, {109, 2, 2}, {121, 3, 3}, {122, 0, 0, true},
               {130, 2, 2, true}};
  for (const Case& c : cases) {
    SettingsBytes in;
    in.I(c.stored_anti_alias).I(2).I(200).I(20).S("ＭＳ 明朝").I(0x123456).I(0x654321).B(5).Metrics(uint8_t(c.version));
    if (c.shadow) in.I(3).I(0x0000AA);
    TTpLabelList l(&manager);
    TMemoryStream s = StreamOf(in.b);
    l.LoadSettings(s, c.version);
    EXPECT_EQ(s.Remaining(), 0) << c.version;
    EXPECT_EQ(l.AntiAlias(), c.anti_alias) << c.version;
    EXPECT_EQ(l.Border(), 2);
    EXPECT_EQ(l.Alpha(), 200);
    EXPECT_EQ(l.FontHeight(), 20);
    EXPECT_EQ(l.FontName(), "ＭＳ 明朝");
    EXPECT_EQ(l.Color(), 0x123456);
    EXPECT_EQ(l.BorderColor(), 0x654321);
    EXPECT_EQ(l.Style(), 5);
    EXPECT_EQ(l.Shadow(), c.shadow ? 3 : 0);
    EXPECT_EQ(l.ShadowColor(), c.shadow ? 0xAA : 0);
    // Written back at the newest version: the same bytes, the metrics block unchanged.
    SettingsBytes want;
    want.I(c.anti_alias).I(2).I(200).I(20).S("ＭＳ 明朝").I(0x123456).I(0x654321).B(5).Metrics(uint8_t(c.version));
    want.I(c.shadow ? 3 : 0).I(c.shadow ? 0xAA : 0);
    TMemoryStream out;
    l.SaveSettings(out);
    EXPECT_EQ(out.Bytes(), want.b) << c.version;
  }
}

TEST_F(Labels, DamagedSettingsChangeNothing) {
  SettingsBytes in;
  in.I(3).I(1).I(255).I(14).S("face").I(1).I(2).B(1).Metrics(9).I(4).I(5);
  list.SetFontHeight(33);
  for (size_t cut = 0; cut < in.b.size(); ++cut) {
    TMemoryStream s = StreamOf(std::vector<uint8_t>(in.b.begin(), in.b.begin() + ptrdiff_t(cut)));
    EXPECT_THROW(list.LoadSettings(s, 122), EDataError) << cut;
    EXPECT_EQ(list.FontHeight(), 33);
  }
  // A name longer than the stream.
  SettingsBytes huge;
  huge.I(3).I(1).I(255).I(14).I(0x7FFFFFF0);
  TMemoryStream s = StreamOf(huge.b);
  EXPECT_THROW(list.LoadSettings(s, 122), EDataError);
}

TEST_F(Labels, NewMetricsBlockFollowsTheFont) {
  source->metrics.Height = 16, source->metrics.Ascent = 14, source->metrics.Descent = 2;
  source->metrics.InternalLeading = 1;
  source->metrics.UnderlinePosition = -2, source->metrics.UnderlineThickness = 1;
  source->metrics.StrikeOutPosition = 5, source->metrics.StrikeOutThickness = 2;
  list.SetStyle(FS_BOLD | FS_ITALIC);
  const TOutlineMetricsBlock b = list.MetricsBlock();
  auto at = [&](size_t i) { return int32_t(b[i] | b[i + 1] << 8 | b[i + 2] << 16 | uint32_t(b[i + 3]) << 24); };
  EXPECT_EQ(at(0), 212);
  EXPECT_EQ(at(4), 16);
  EXPECT_EQ(at(8), 14);
  EXPECT_EQ(at(12), 2);
  EXPECT_EQ(at(32), 700);
  EXPECT_EQ(b[52], 1);
  EXPECT_EQ(b[56], 128);
  EXPECT_EQ(at(92), 15);
  EXPECT_EQ(at(96), 14);
  EXPECT_EQ(at(100), -2);
  EXPECT_EQ(at(180), 2);
  EXPECT_EQ(at(184), 5);
  EXPECT_EQ(at(188), 1);
  EXPECT_EQ(at(192), -2);
  // A block read from a save is kept until the font changes.
  SettingsBytes in;
  in.I(3).I(0).I(255).I(12).S("f").I(0).I(0).B(0).Metrics(77).I(0).I(0);
  TMemoryStream s = StreamOf(in.b);
  list.LoadSettings(s, 122);
  EXPECT_EQ(list.MetricsBlock()[0], 77);
  list.SetColor(5);
  EXPECT_EQ(list.MetricsBlock()[0], 77);
  list.SetFontHeight(13);
  EXPECT_EQ(list.MetricsBlock()[0], 212);
}

// ---- the installed fonts

// Labels drawn with the IPA faces must give exactly the stored picture.
TEST(LabelPicture, MatchesTheGoldenPicture) {
  TFontPixelManager manager(MakeOutlineGlyphSource());
  TDIBX target;
  target.SetSize(160, 64, 32);
  target.Fill(0x304050);
  TTpLabelList plain(&manager), outlined(&manager);
  plain.SetTarget(&target);
  plain.SetFontHeight(16);
  plain.SetColor(0x00FFFF);
  plain.Add("ラベル Label 漢字");
  plain[0].Draw(4, 2);
  outlined.SetTarget(&target);
  outlined.SetFontName("ＭＳ 明朝");
  outlined.SetFontHeight(20);
  outlined.SetStyle(FS_UNDERLINE);
  outlined.SetBorder(2);
  outlined.SetBorderColor(0x800000);
  outlined.SetShadow(2);
  outlined.SetShadowColor(0x101010);
  outlined.SetColor(0xFFFFFF);
  outlined.Add("影付き");
  outlined[0].Draw(4, 24);
  outlined.SetAlpha(128);
  outlined[0].Draw(90, 24);

  ExpectGoldenPicture(target, "label_golden.png");
}

}  // namespace
}  // namespace mira::test
