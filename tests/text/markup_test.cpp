// Markup: tokens, tag values and the glyphs tags make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "text/markup_tag.h"
#include "text/markup_tokens.h"
#include "text/markup_word.h"

namespace mira {
namespace {

// Tokens as "T:text", "G:<tag>" and "I" (ignored blocks).
std::string Describe(std::string_view text) {
  std::string out;
  for (const TMarkupToken& t : TokeniseMarkup(text)) {
    if (!out.empty()) out += '|';
    // Ignored blocks show no body; text and tag tokens show theirs.
    out += t.Kind == TMarkupToken::Text ? "T:" + t.Body : (t.Kind == TMarkupToken::Tag ? "G:" + t.Body : "I");
  }
  return out;
}

// Runs of spaces and CRs become one space, a leading CR is dropped, tabs vanish, and 0x14 becomes
// a space even at the start; a backslash escapes only '<' and itself; comments and SCRIPT blocks
// nest; a quoted '>' does not end a tag; an unclosed "<B" at the end stays text; PRE keeps spaces,
// turning tabs into spaces and CRs into BR tags.
TEST(MarkupTokens, RulesOfTheFirstPass) {
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"ABC<BR>DEF", "T:ABC|G:<BR>|T:DEF"},
      {"a   b", "T:a b"},
      {"a\rb", "T:a b"},
      {"a \rb", "T:a b"},
      {"\ra", "T:a"},
      {"a\tb", "T:ab"},
      {"a\x14" "b", "T:a b"},
      {"a \x14" "b", "T:a b"},
      {"\x14" "a", "T: a"},
      {"\\<B>x\\\\", "T:<B>x\\"},
      {"\\a", "T:\\a"},
      {"<!-- c <B> -->x", "I|T:x"},
      {"<!-- a <!-- b --> c -->x", "I|T:x"},
      {"<SCRIPT>a<script>b</SCRIPT>c</SCRIPT>x", "I|T:x"},
      {"<STYLE>p{}</STYLE>x", "I|T:x"},
      {"<SCRIPTED>x", "G:<SCRIPTED>|T:x"},
      {"<A HREF=\"a>b\">x</A>", "G:<A HREF=\"a>b\">|T:x|G:</A>"},
      {"<FONT\rSIZE=2>", "G:<FONT SIZE=2>"},
      {"<B<I>>x", "G:<B<I>>|T:x"},
      {"a > b", "T:a > b"},
      {"say \"hi <B>there</B>\"", "T:say \"hi |G:<B>|T:there|G:</B>|T:\""},
      {"<PRE>\ra\tb\r  c\r</PRE>d", "G:<PRE>|T:a        b|G:<BR>|T:  c|G:</PRE>|T:d"},
      {"<TEXTAREA>x\r\r</TEXTAREA>", "G:<TEXTAREA>|T:x|G:<BR>|G:</TEXTAREA>"},
      {"ab<B", "T:ab|T:<B"},
      // The second byte of 表 is a backslash: it escapes nothing.
      {"\x95\x5C<B>", "T:\x95\x5C|G:<B>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(c.text), c.tokens) << c.text;
}

TEST(MarkupTag, NamesAndAttributes) {
  // The tag name comes back upper case, attribute lookup ignores case, and single or double quotes
  // are stripped from values.
  TTag t("<font size=24 name='ＭＳ 明朝' color=#FF0000 border>");
  EXPECT_EQ(t.Name(), "FONT");
  ASSERT_NE(t.Find("SIZE"), nullptr);
  EXPECT_EQ(t.Find("size")->Value, "24");
  EXPECT_EQ(t.Find("NAME")->Value, "ＭＳ 明朝");
  EXPECT_TRUE(t.Has("BORDER"));
  // A bare attribute is present but has no value.
  EXPECT_FALSE(t.Find("BORDER")->HasValue);
  EXPECT_FALSE(t.Has("SHADOW"));
  EXPECT_EQ(TTag("<A HREF=\"x y\">").Find("HREF")->Value, "x y");
}

TEST(MarkupTag, ColoursNumbersAndEscapes) {
  // Six hex digits are read as red, green and blue, with blue stored highest: #FF0000 gives
  // 0x000000FF, and digits after the sixth are ignored, so #123456789 gives 0x563412.
  EXPECT_EQ(ParseMarkupColor("#00FF00"), 0x0000FF00);
  EXPECT_EQ(ParseMarkupColor("#FF0000"), 0x000000FF);
  EXPECT_EQ(ParseMarkupColor("#123456789"), 0x00563412);
  EXPECT_EQ(ParseMarkupColor("#12"), 0x00120000);
  EXPECT_EQ(ParseMarkupColor("red"), std::nullopt);
  EXPECT_EQ(ParseMarkupColor("#GG0000"), std::nullopt);
  EXPECT_EQ(ParseMarkupColor("#"), std::nullopt);
  EXPECT_EQ(ParseMarkupNumber("24"), 24);
  EXPECT_EQ(ParseMarkupNumber("-3"), -3);
  // '$' marks hex, so "$10" is 16; trailing units, empty text and values beyond 32 bits give no
  // number.
  EXPECT_EQ(ParseMarkupNumber("$10"), 16);
  EXPECT_EQ(ParseMarkupNumber("12px"), std::nullopt);
  EXPECT_EQ(ParseMarkupNumber(""), std::nullopt);
  EXPECT_EQ(ParseMarkupNumber("99999999999"), std::nullopt);
  EXPECT_EQ(UnescapeMarkupValue("a\\\"b\\\\c\\nd\\x"), "a\"b\\c\r\nd\\x");
}

class MarkupWord : public ::testing::Test {
 protected:
  TTpWord w;
  // Casts without checking the class, so Char and Deco are only for indices that hold characters.
  const TWdChar& Char(int i) { return *static_cast<const TWdChar*>(w.Glyph(i)); }
  const TDecorate& Deco(int i) { return *Char(i).Decorate(); }
};

TEST_F(MarkupWord, TextAndLineBreak) {
  w.SetText({"ABC<BR>DEF"});
  ASSERT_EQ(w.Count(), 7);
  // <BR> takes its own glyph between the characters, so ABC<BR>DEF is seven glyphs.
  EXPECT_EQ(w.Glyph(3)->Class(), TWdClass::Return);
  EXPECT_EQ(Char(0).Code, 'A');
  EXPECT_EQ(Char(6).Code, 'F');
  w.SetText({"あ"});
  ASSERT_EQ(w.Count(), 1);
  EXPECT_EQ(Char(0).Code, 0x82A0);
}

TEST_F(MarkupWord, FontStackRestoresAndKeepsDefaults) {
  // Traced: a has defaults; b is size 24 and green; "red" is not a colour, so c stays green; the
  // first /FONT returns d to size 24 and green; the second returns e to the defaults (size 0,
  // colour -1); the extra one leaves f at the defaults.
  w.SetText({"a<FONT SIZE=24 COLOR=#00FF00>b<FONT COLOR=red>c</FONT>d</FONT>e</FONT>f"});
  ASSERT_EQ(w.Count(), 6);
  EXPECT_EQ(Deco(0).Size, 0);
  EXPECT_EQ(Deco(1).Size, 24);
  EXPECT_EQ(Deco(1).Color, 0x0000FF00);
  EXPECT_EQ(Deco(2).Size, 24);
  EXPECT_EQ(Deco(2).Color, 0x0000FF00);  // a colour word keeps the current colour
  EXPECT_EQ(Deco(3).Color, 0x0000FF00);
  EXPECT_EQ(Deco(4).Size, 0);
  EXPECT_EQ(Deco(4).Color, -1);
  EXPECT_EQ(Deco(5).Size, 0);  // an extra /FONT keeps the defaults
  // Equal looks share one record.
  EXPECT_EQ(Char(0).Decorate(), Char(5).Decorate());
  EXPECT_EQ(Char(2).Decorate(), Char(3).Decorate());
  // b, c and d share one record, and a, e and f share the default one.
  EXPECT_EQ(w.Decorations().Count(), 2);
}

TEST_F(MarkupWord, TagEffects) {
  w.SetText({"<B><I>a</I><U><S>b</B></U></S><NOBR>c</NOBR><RUBY VALUE=かな>d</RUBY>"
             "<FONT BORDER SHADOW=-2 NAME=X BCOLOR=#010203 SCOLOR=#0000FF>e</FONT><FONT BORDER=5000 SIZE=99999>f"});
  ASSERT_EQ(w.Count(), 6);
  EXPECT_EQ(Deco(0).Style, 3);
  EXPECT_EQ(Deco(1).Style, 13);
  EXPECT_TRUE(Deco(2).NoBreak);
  EXPECT_EQ(Deco(2).Style, 0);
  EXPECT_EQ(Deco(3).Ruby, "かな");
  // A bare BORDER gives 1, a negative SHADOW comes out as 0, and BCOLOR and SCOLOR are stored with
  // their bytes reversed.
  EXPECT_EQ(Deco(4).Border, 1);
  EXPECT_EQ(Deco(4).Shadow, 0);
  EXPECT_EQ(Deco(4).FontName, "X");
  EXPECT_EQ(Deco(4).BorderColor, 0x030201);
  EXPECT_EQ(Deco(4).ShadowColor, 0xFF0000);
  // Sizes and borders past their limits are held at the maximum constants.
  EXPECT_EQ(Deco(5).Border, kMaxGlyphBorder);
  EXPECT_EQ(Deco(5).Size, kMaxGlyphSize);
}

TEST_F(MarkupWord, OperationGlyphs) {
  // Each DIV and each /DIV makes an Align glyph, with /DIV going back to the enclosing alignment
  // and an extra one to left; BR CLEAR and CLEAR both break the page; <VAR> without a name, <IMG>
  // without SRC, unknown tags and WAIT make no glyph.
  w.SetText({"<DIV ALIGN=right><DIV ALIGN=center></DIV></DIV></DIV><INDENT><UNDENT><BR CLEAR><CLEAR>"
             "<EVENT VALUE=\"go \\\"x\\\"\" END><EVENT VALUE=y><VAR NAME=v><VAR><IMG SRC=p.png ALIGN=top><IMG>"
             "<UNKNOWN><WAIT VALUE=7>a</WAIT><WAIT VALUE=bad>b"});
  std::vector<TWdClass> kinds;
  for (int i = 0; i < w.Count(); ++i) kinds.push_back(w.Glyph(i)->Class());
  using K = TWdClass;
  EXPECT_EQ(kinds, (std::vector<K>{K::Align, K::Align, K::Align, K::Align, K::Align, K::Indent, K::Undent, K::Return,
                                   K::Return, K::Event, K::Event, K::Var, K::Img, K::Char, K::Char}));
  auto align = [&](int i) { return static_cast<const TWdOpeAlign*>(w.Glyph(i))->Align; };
  EXPECT_EQ(align(0), WA_RIGHT);
  EXPECT_EQ(align(1), WA_CENTER);
  EXPECT_EQ(align(2), WA_RIGHT);
  EXPECT_EQ(align(3), WA_LEFT);
  EXPECT_EQ(align(4), WA_LEFT);
  EXPECT_TRUE(static_cast<const TWdOpeReturn*>(w.Glyph(7))->PageBreak);
  EXPECT_TRUE(static_cast<const TWdOpeReturn*>(w.Glyph(8))->PageBreak);
  const auto* e = static_cast<const TWdOpeEvent*>(w.Glyph(9));
  EXPECT_EQ(e->Text, "go \"x\"");
  EXPECT_TRUE(e->End);
  EXPECT_FALSE(static_cast<const TWdOpeEvent*>(w.Glyph(10))->End);
  EXPECT_EQ(static_cast<const TWdOpeVar*>(w.Glyph(11))->Name, "v");
  const auto* img = static_cast<const TWdImg*>(w.Glyph(12));
  EXPECT_EQ(img->FileName, "p.png");
  EXPECT_EQ(img->VAlign, WA_TOP);
  EXPECT_EQ(Char(13).Wait, 7);
  EXPECT_EQ(Char(14).Wait, 50);  // a bad number keeps the current wait: the default again
}

TEST_F(MarkupWord, LinksNeedHref) {
  // The HREF value is unescaped, so the markup p\\q becomes p\q; glyphs after </A> have no link.
  w.SetText({"<A HREF=\"p\\\\q\">a</A>b"});
  EXPECT_EQ(Char(0).Link, "p\\q");
  EXPECT_EQ(Char(1).Link, "");
  try {
    w.SetText({"x<A>y"});
    FAIL();
  } catch (const EMiraError& e) {
    EXPECT_EQ(std::string(e.what()), "<A>タグにHREF値がありません");
  }
  // After the failure the word is left empty, without its glyphs or decorations.
  EXPECT_EQ(w.Count(), 0);
  EXPECT_EQ(w.Decorations().Count(), 0);
}

TEST_F(MarkupWord, DecorationsChangeOnWriteAndGoWithTheirLastUser) {
  w.SetText({"ab<B>c"});
  TDecorateList& list = w.Decorations();
  TWdChar& a = *static_cast<TWdChar*>(w.Glyph(0));
  TDecorate look = *a.Decorate();
  look.Style = 1;
  // With style 1, a's look matches c's, so a joins c's record (RefCount 2) and b alone keeps the
  // plain one.
  a.ChangeLook(look);
  EXPECT_EQ(a.Decorate(), Char(2).Decorate());
  EXPECT_EQ(Char(2).Decorate()->RefCount, 2);
  EXPECT_EQ(Char(1).Decorate()->RefCount, 1);
  look.Style = 2;
  static_cast<TWdChar*>(w.Glyph(1))->ChangeLook(look);
  // b's new look gets a new record, and the plain one is dropped because no glyph uses it any
  // more.
  EXPECT_EQ(list.Count(), 2);  // the first look has no user left
  w.SetText({""});
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(MarkupWord, CopiesTakeTheirLooksAndExpansionsAlong) {
  w.FrozenValues = {"v=xyz"};
  w.SetText({"<B>a</B><VAR NAME=v>b"});
  // With v=xyz the word is a, the variable, x, y, z and b: six glyphs.
  w.ExpandVars(0, -1);
  ASSERT_EQ(w.Count(), 6);
  TTpWord copy;
  // Starting at 1, three glyphs are copied (the variable, x and y), so the copied variable counts
  // only the two expanded glyphs that came along.
  copy.CopyGlyphs(w, 1, 3);  // the variable and the first two characters of its value
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(static_cast<const TWdOpeVar*>(copy.Glyph(0))->Expanded, 2);
  EXPECT_EQ(copy.Decorations().Count(), 1);
  EXPECT_EQ(static_cast<const TWdChar*>(copy.Glyph(1))->Decorate()->RefCount, 3);
  // Copying the whole word appends all six glyphs to the three already there, and the bold look
  // brings a second record.
  copy.CopyGlyphs(w, 0, -1);
  EXPECT_EQ(copy.Count(), 9);
  EXPECT_EQ(copy.Decorations().Count(), 2);
  EXPECT_EQ(copy.IndexOf(copy.Glyph(8)), 8);
  // IndexOf finds only glyphs of its own word; a glyph from the copy gives -1.
  EXPECT_EQ(w.IndexOf(copy.Glyph(0)), -1);
}

}  // namespace
}  // namespace mira
