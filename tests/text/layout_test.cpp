// Layout: rows, pages, positions and breaking rules, with square cells of 10 pixels.
#include <gtest/gtest.h>

#include "markup_fixture.h"

namespace mira::test {
namespace {

TEST(Layout, RowsAndPages) {
  struct Case {
    int width, height;
    const char* text;
    const char* rows;
  } cases[] = {
      {0, 100, "ABC<BR>DEF", "ABC~|DEF"},
      {25, 100, "あいうえお", "あい|うえ|お"},
      // A full-width opening parenthesis never ends a row, a closing one never starts one.
      {30, 100, "あい（う", "あい|（う"},
      {30, 100, "あいう）", "あい|う）"},
      {30, 100, "「あいう", "「あい|う"},
      {30, 100, "あい「う", "あい|「う"},
      // Single-byte words wrap only at the space, which stays at the end of the first row.
      {30, 100, "ab cd", "ab |cd"},
      {50, 100, "ab cd", "ab cd"},
      {30, 100, "abc de", "abc |de"},
      {30, 100, "あ。い、う", "あ。|い、う"},
      {20, 100, "<NOBR>あいう</NOBR>え", "あいう|え"},
      {20, 100, "<RUBY VALUE=x>あいう</RUBY>え", "あいう|え"},
      // A run wider than the page is placed on its own row and overflows.
      {30, 100, "x abcdefgh y", "x |abcdefgh |y"},
      {30, 100, "abcdefgh", "abcdefgh"},
      // Paging: the row that reaches below Height starts the next page; the first row stays.
      {0, 25, "a<BR>b<BR>c", "a~|b~/c"},
      {0, 5, "a<BR>b", "a~/b"},
      {0, 100, "a<CLEAR>b", "a~/b"},
      {0, 100, "a<BR CLEAR>b<CLEAR>", "a~/b~"},
      // An empty line below Height restarts the page at its line break.
      {0, 25, "a<BR>b<BR><BR>c", "a~|b~/~|c"},
      // Events and alignment before a moved row's first character move with it.
      {0, 25, "a<BR>b<BR><EVENT VALUE=e><DIV ALIGN=right>c", "a~|b~/^^c"},
      {0, 100, "", ""},
  };
  for (const Case& c : cases) {
    MarkupLayout l(c.width, c.height);
    l.Lay(c.text);
    EXPECT_EQ(l.Rows(), c.rows) << c.text;
  }
}

TEST(Layout, IndentsNeverLoop) {
  struct Case {
    int width;
    const char* text;
    const char* rows;
  } cases[] = {
      {50, "ab<INDENT>cd ef gh<UNDENT> ij", "ab^cd |_ef |_gh^ |ij"},
      // An indent as wide as the row is held below the width; runs still find a row.
      {30, "abc<INDENT>de fg", "abc^|_de |_fg"},
      {30, "abc <INDENT>あいうえ", "abc ^|_あ|_い|_う|_え"},
      {20, "ab<INDENT>abcdefghij klmnop", "ab^|_abcdefghij |_klmnop"},
  };
  for (const Case& c : cases) {
    MarkupLayout l(c.width, 1000);
    l.Lay(c.text);
    EXPECT_EQ(l.Rows(), c.rows) << c.text;
  }
  MarkupLayout l(30, 1000);
  l.Lay("abc<INDENT>de");
  EXPECT_EQ(l.pages[0]->Rows[1]->Glyphs[0]->Width, 29);
}

TEST(Layout, PositionsAlignmentAndWidth) {
  MarkupLayout l(100, 100);
  l.w.LineSpace = 3;
  l.Lay("ab<BR><DIV ALIGN=right>cd<BR><DIV ALIGN=center>e<BR></DIV></DIV>f");
  const auto& rows = l.pages[0]->Rows;
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0]->Glyphs[1]->X, 10);
  EXPECT_EQ(rows[1]->Y, 13);
  EXPECT_EQ(rows[1]->Glyphs[1]->X, 80);  // after the alignment glyph
  EXPECT_EQ(rows[2]->Y, 26);
  EXPECT_EQ(rows[2]->Glyphs[1]->X, 45);
  EXPECT_EQ(rows[3]->Align, WA_LEFT);
  EXPECT_EQ(l.pages[0]->Height, 49);

  // Width 0: the widest row sets the width, and the next layout is unlimited again.
  MarkupLayout u(0, 100);
  u.Lay("<DIV ALIGN=right>abc<BR>a");
  EXPECT_EQ(u.w.Width(), 30);
  EXPECT_EQ(u.pages[0]->Rows[1]->Glyphs[0]->X, 20);
  u.Lay("abcdef");
  EXPECT_EQ(u.w.Width(), 60);
}

TEST(Layout, CellSizes) {
  MarkupLayout l(0, 100, 20);
  l.w.Border = 2;
  l.w.Shadow = 3;
  l.Lay("a<I>b</I><RUBY VALUE=r>c</RUBY><FONT SIZE=10 BORDER=1 SHADOW=-1>d</FONT><FONT SIZE=1><RUBY VALUE=r>e");
  auto cell = [&](int i) { return std::pair(l.w.Glyph(i)->Width, l.w.Glyph(i)->Height); };
  EXPECT_EQ(cell(0), std::pair(27, 27));
  EXPECT_EQ(cell(1), std::pair(31, 27));
  EXPECT_EQ(cell(2), std::pair(27, 37));
  EXPECT_EQ(cell(3), std::pair(12, 12));
  EXPECT_EQ(cell(4), std::pair(8, 9));
}

TEST(Layout, RowBandWithImages) {
  struct Case {
    const char* align;
    int height, image_y, char_y;
  } cases[] = {
      {"BOTTOM", 30, 0, 20},
      {"TOP", 30, 0, 0},
      {"CENTER", 30, 0, 10},
  };
  for (const Case& c : cases) {
    MarkupLayout l(0, 100);
    l.images.sizes["p"] = {20, 30};
    l.Lay(std::string("a<IMG SRC=p ALIGN=") + c.align + ">");
    const TWdRow& r = *l.pages[0]->Rows[0];
    EXPECT_EQ(r.Height, c.height) << c.align;
    EXPECT_EQ(r.Glyphs[1]->Y, c.image_y) << c.align;
    EXPECT_EQ(r.Glyphs[0]->Y, c.char_y) << c.align;
  }
  // A row that starts with an operation takes its height from its characters alone.
  MarkupLayout small(0, 100);
  small.Lay("x<BR><EVENT VALUE=e><FONT SIZE=4>ab");
  EXPECT_EQ(small.pages[0]->Rows[1]->Height, 4);
  MarkupLayout l(0, 100);
  l.Lay("a<IMG SRC=missing>");
  EXPECT_EQ(l.w.Glyph(1)->Width, 0);
  EXPECT_EQ(l.pages[0]->Rows[0]->Height, 10);
}

TEST(Layout, VariablesExpandAndCollapse) {
  MarkupLayout l(0, 100);
  l.w.FrozenValues = {"name=AB\x01" "C", "other=x"};
  l.Lay("<VAR NAME=NAME>!");
  EXPECT_EQ(l.Rows(), "^AB~|C!");
  // A line break from a variable is no reveal step, nor are its characters.
  EXPECT_EQ(l.w.StepOfGlyph(l.w.Count() - 1), 1);
  EXPECT_EQ(l.w.GlyphAtStep(1), 1);
  EXPECT_EQ(l.w.GlyphAtStep(2), -1);
  std::vector<std::string> values;
  l.pages[0]->RecordValues(values);
  EXPECT_EQ(values, std::vector<std::string>{"NAME=AB\x01" "C"});
  l.w.CollapseVars(0, -1);
  EXPECT_EQ(l.w.Count(), 2);
  l.w.ExpandVars(0, -1);
  l.w.ExpandVars(0, -1);
  EXPECT_EQ(l.w.Count(), 6);
}

}  // namespace
}  // namespace mira::test
