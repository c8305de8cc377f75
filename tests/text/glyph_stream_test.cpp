// Glyph and settings streams: every version reads, the current one writes back byte for byte,
// and damaged streams are refused whole.
#include <gtest/gtest.h>

#include <string>

#include "common/error.h"
#include "data/stream.h"
#include "expr/mira_parser.h"
#include "expr/param_collection.h"
#include "expr/param_var.h"
#include "expr/sys_func_man.h"
#include "markup_fixture.h"

namespace mira::test {
namespace {

// Little-endian stream bytes built by hand, independently of the writer.
struct Bytes {
  std::string b;
  Bytes& Int(int32_t v) {
    // Writes the value low byte first; casting to uint32_t before shifting makes -1 come out as
    // four 0xFF bytes and 0x0000FF as FF 00 00 00.
    for (int i = 0; i < 4; ++i) b += char(uint32_t(v) >> (8 * i));
    return *this;
  }
  Bytes& Byte(uint8_t v) {
    b += char(v);
    return *this;
  }
  Bytes& Str(const std::string& s) {
    // A string is a four-byte length followed by its bytes with no terminator, so Str("") adds
    // only four zero bytes.
    Int(int32_t(s.size()));
    b += s;
    return *this;
  }
  // Raw adds bytes with no length, for the "TpWord" header and for expression bytes that a parser
  // has already written.
  Bytes& Raw(const std::string& s) {
    b += s;
    return *this;
  }
  // A decoration as version `v` stores it.
  Bytes& Deco(int v, int32_t refs, int32_t color, int32_t size, uint8_t style, int32_t border, const std::string& ruby) {
    // Field order: use count, colour, a fixed -1, size, style, then a zero byte.
    Int(refs).Int(color).Int(-1).Int(size).Byte(style).Byte(0);
    // Before version 100 the border takes one byte; from 100 on it takes four.
    if (v < 100) Byte(uint8_t(border));
    else Int(border);
    Str("").Str(ruby);
    // Versions 100 and later end a record with two more -1 fields after the ruby.
    if (v >= 100) Int(-1).Int(-1);
    return *this;
  }
  TMemoryStream Stream() const {
    TMemoryStream s;
    s.Write(b.data(), int64_t(b.size()));
    // The position goes back to 0 so that the loader reads from the first byte.
    s.SetPosition(0);
    return s;
  }
};

// Writes the word's glyphs into a fresh stream and returns the bytes, so that two saves can be
// compared byte for byte.
std::string Saved(TTpWord& w) {
  TMemoryStream s;
  w.SaveGlyphs(s);
  return std::string(s.View());
}

TEST(GlyphStream, WritesBackIdentically) {
  MarkupLayout l(0, 100);
  l.Lay("<DIV ALIGN=center>a<FONT SIZE=20 COLOR=#102030 BORDER SHADOW=2>b<RUBY VALUE=かな>漢字</RUBY></FONT>"
        "<A HREF=x><WAIT VALUE=9>c<VAR NAME=v></WAIT></A><INDENT><UNDENT><BR><CLEAR>"
        "<EVENT VALUE=e END><EVENT VALUE=f><IMG SRC=p.png ALIGN=center>");
  const std::string first = Saved(l.w);
  // The header is six letters and three version digits, nine bytes in all.
  EXPECT_EQ(first.substr(0, 9), "TpWord102");
  TTpWord copy;
  TMemoryStream s;
  s.Write(first.data(), int64_t(first.size()));
  s.SetPosition(0);
  copy.LoadGlyphs(s);
  EXPECT_EQ(copy.Count(), l.w.Count());
  EXPECT_EQ(Saved(copy), first);
  // The loaded copy must keep both the END flag and the text of the first event.
  const auto* e = static_cast<const TWdOpeEvent*>(copy.Glyph(11));
  EXPECT_TRUE(e->End);
  EXPECT_EQ(e->Text, "e");
}

TEST(GlyphStream, ReadsEveryVersion) {
  struct Case {
    int version;
  } cases[] = {{0}, {99}, {100}, {101}, {102}, {105}};
  for (const Case& c : cases) {
    const int v = c.version;
    Bytes b;
    // Version 0 has no header; the others get three digits, e.g. v = 99 gives "1099", then "099",
    // so the header is "TpWord099".
    if (v > 0) b.Raw("TpWord" + std::to_string(1000 + v).substr(1));
    b.Int(2).Deco(v, 1, 0x0000FF, 24, 1, 1, "").Deco(v, 1, -1, 0, 0, 0, "r");
    // Four entries are stored, but the kind-8 entry makes no glyph, so three remain (checked
    // below).
    b.Int(4);
    // An empty string, wait 7, the code as two bytes low first (0x41 0x00 is 'A'), then decoration
    // index 0.
    b.Byte(WK_CHAR).Str("").Int(7).Byte(0x41).Byte(0).Int(0);
    b.Byte(8);  // a kind without data
    b.Byte(WK_VAR).Int(1);
    // Only versions 101 and later store this wait (5) and a string.
    if (v >= 101) b.Int(5).Str("ln");
    // Before 102 the variable carries an expression, here one with zero operations; from 102 on it
    // carries its name instead.
    if (v < 102) b.Int(0);  // an expression without operations
    else b.Str("name");
    // Bytes A0 82 read low first give code 0x82A0; index 1 is the decoration whose ruby is "r".
    b.Byte(WK_CHAR).Str("k").Int(0).Byte(0xA0).Byte(0x82).Int(1);
    TTpWord w;
    TMemoryStream s = b.Stream();
    try {
      w.LoadGlyphs(s);
    } catch (const std::exception& e) {
      // A throw becomes a failure that names the version, so the remaining versions still run.
      FAIL() << v << ": " << e.what();
    }
    ASSERT_EQ(w.Count(), 3) << v;
    const auto& a = *static_cast<const TWdChar*>(w.Glyph(0));
    EXPECT_EQ(a.Code, 'A');
    EXPECT_EQ(a.Wait, 7);
    EXPECT_EQ(a.Decorate()->Size, 24);
    EXPECT_EQ(a.Decorate()->Border, 1);
    EXPECT_EQ(a.Decorate()->Shadow, -1);
    const auto& var = *static_cast<const TWdOpeVar*>(w.Glyph(1));
    EXPECT_EQ(var.Name, v >= 102 ? "name" : "") << v;
    EXPECT_EQ(var.Wait, v >= 101 ? 5 : 0);
    EXPECT_EQ(var.Expr != nullptr, v < 102);
    EXPECT_EQ(static_cast<const TWdChar*>(w.Glyph(2))->Code, 0x82A0);
    EXPECT_EQ(static_cast<const TWdChar*>(w.Glyph(2))->Decorate()->Ruby, "r");
    // Every version must use up its bytes exactly.
    EXPECT_EQ(s.Remaining(), 0) << v;
    // Read back from what it writes, it is the same word.
    const std::string again = Saved(w);
    TTpWord w2;
    TMemoryStream s2;
    s2.Write(again.data(), int64_t(again.size()));
    s2.SetPosition(0);
    w2.LoadGlyphs(s2);
    EXPECT_EQ(Saved(w2), again);
  }
}

TEST(GlyphStream, OldVariablesThatReadOneVariableKeepItsName) {
  TMiraParser e;
  auto ref = std::make_unique<TParamVar>();
  ref->SetVarName("hero");
  // A stored expression that only assigns variable "hero" to "____arg".
  e.Add(OP_ASSIGN, "____arg").operands.push_back(std::move(ref));
  TMemoryStream expr;
  e.SaveToStream(expr);
  Bytes b;
  b.Raw("TpWord101").Int(1).Deco(101, 1, -1, 0, 0, 0, "").Int(1);
  // A variable glyph at version 101: two zero fields, an empty string, then the expression bytes.
  b.Byte(WK_VAR).Int(0).Int(0).Str("").Raw(std::string(expr.View()));
  TTpWord w;
  w.FrozenValues = {"HERO=Kei"};
  TMemoryStream s = b.Stream();
  w.LoadGlyphs(s);
  EXPECT_EQ(static_cast<const TWdOpeVar*>(w.Glyph(0))->Name, "hero");
  w.ExpandVars(0, -1);
  // The variable glyph plus the three characters of "Kei"; the stored name "hero" finds the value
  // stored under "HERO".
  EXPECT_EQ(w.Count(), 4);
  w.CollapseVars(0, -1);
  const std::string saved = Saved(w);
  EXPECT_NE(saved.find("hero"), std::string::npos);
}

TEST(GlyphStream, UseCountsComeFromTheGlyphs) {
  Bytes b;
  // Both records store wrong use counts (0 and 99), and both glyphs below use index 0.
  b.Raw("TpWord102").Int(2).Deco(102, 0, 1, 0, 0, 0, "").Deco(102, 99, 2, 0, 0, 0, "");
  b.Int(2);
  b.Byte(WK_CHAR).Str("").Int(0).Byte('a').Byte(0).Int(0);
  b.Byte(WK_CHAR).Str("").Int(0).Byte('b').Byte(0).Int(0);
  TTpWord w;
  TMemoryStream s = b.Stream();
  w.LoadGlyphs(s);
  // Use counts are rebuilt from the glyphs: the record no glyph uses is dropped, and the one in
  // use counts 2.
  ASSERT_EQ(w.Decorations().Count(), 1);  // the unused record is gone
  EXPECT_EQ(w.Decorations().Items()[0]->RefCount, 2);
  TDecorate look = *static_cast<TWdChar*>(w.Glyph(0))->Decorate();
  look.Style = 1;
  static_cast<TWdChar*>(w.Glyph(0))->ChangeLook(look);
  // ChangeLook does not edit the shared record in place, so the other glyph keeps colour 1.
  EXPECT_EQ(static_cast<TWdChar*>(w.Glyph(1))->Decorate()->Color, 1);  // still there
}

TEST(GlyphStream, DamagedStreamsAddNothing) {
  auto head = [] {
    Bytes b;
    // A valid version-102 header with one decoration; each case below damages what follows it.
    b.Raw("TpWord102").Int(1).Deco(102, 1, 0, 0, 0, 0, "");
    return b;
  };
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"index past the list", head().Int(1).Byte(WK_CHAR).Str("").Int(0).Byte('a').Byte(0).Int(1)},
      {"negative index", head().Int(1).Byte(WK_VAR).Int(-1).Int(0).Str("").Str("v")},
      {"count beyond the bytes", head().Int(1000000)},
      {"decoration count beyond the bytes", Bytes().Raw("TpWord102").Int(0x7FFFFFFF)},
      {"string past the end", head().Int(1).Byte(WK_EVENT).Int(100).Raw("abc")},
      {"cut in a glyph", head().Int(2).Byte(WK_CHAR).Str("").Int(0).Byte('a')},
      {"negative count", head().Int(-5)},
  };
  for (const Case& c : cases) {
    TTpWord w;
    // "keep" makes four glyphs and one decoration; every failed load must leave both untouched.
    w.SetText({"keep"});
    TMemoryStream s = c.bytes.Stream();
    EXPECT_THROW(w.LoadGlyphs(s), EDataError) << c.what;
    EXPECT_EQ(w.Count(), 4) << c.what;
    EXPECT_EQ(w.Decorations().Count(), 1) << c.what;
  }
}

TEST(TextSettings, VersionGates) {
  TTpWord w;
  w.Left = 1, w.Top = 2, w.FontHeight = 24, w.FontName = "F", w.FontColor = 3, w.Height = 4;
  w.SetWidth(5);
  w.AntiAlias = 2, w.LineSpace = 6, w.Paging = false, w.LinkColor = 7, w.HoverColor = 8, w.FadeTime = 9;
  w.BorderColor = 10, w.ImageAlpha = 300, w.Paused = true, w.Caret = {11, 12}, w.TextDelay = 13;
  w.EventsEnabled = true, w.ShadowColor = 14, w.Border = 15, w.Shadow = 16;
  TMemoryStream s;
  w.SaveSettings(s);
  // At the newest version SaveSettings writes 84 bytes, the same count the version-111 case reads.
  EXPECT_EQ(s.GetSize(), 17 * 4 + 5 + 8 + 3);
  struct Case {
    int version;
    int64_t bytes;
    int32_t shadow_color, border;
  } cases[] = {{111, 84, 14, 15}, {110, 76, 14, 0}, {109, 72, 0, 0}};
  for (const Case& c : cases) {
    TTpWord r;
    // The same saved bytes are read again from the start at each version.
    s.SetPosition(0);
    r.LoadSettings(s, c.version);
    EXPECT_EQ(s.GetPosition(), c.bytes) << c.version;
    EXPECT_EQ(r.ShadowColor, c.shadow_color);
    EXPECT_EQ(r.Border, c.border);
    EXPECT_EQ(r.Width(), 5);
    EXPECT_EQ(r.Caret, (TWdPoint{11, 12}));
    EXPECT_EQ(r.FontName, "F");
    EXPECT_FALSE(r.Paging);
    EXPECT_TRUE(r.EventsEnabled);
  }
  TTpWord r;
  TMemoryStream cut;
  // Only the first 50 bytes: the load must throw and leave the fresh word's FontHeight at 12.
  cut.Write(s.Memory(), 50);
  cut.SetPosition(0);
  EXPECT_THROW(r.LoadSettings(cut, 111), EDataError);
  EXPECT_EQ(r.FontHeight, 12);
}

}  // namespace
}  // namespace mira::test
