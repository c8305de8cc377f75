// Font look-up and the font lists scripts read.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/cp932.h"
#include "expr/param.h"
#include "expr/param_collection.h"
#include "expr/text_funcs.h"
#include "text/font_list.h"

namespace mira::test {
namespace {

TEST(FontList, FindFontMapsWindowsNamesAndRefusesUnknownOnes) {
  EXPECT_EQ(FindFont("ＭＳ ゴシック"), "IPAGothic");
  EXPECT_EQ(FindFont("ＭＳ Ｐ明朝"), "IPAPMincho");
  // A lower-case spelling must still resolve to the registered capitalisation.
  EXPECT_EQ(FindFont("ipagothic"), "IPAGothic");
  EXPECT_EQ(FindFont("NoSuchFaceAtAll"), "");
  EXPECT_EQ(FindFont(""), "");
  // These ten bytes have a NUL inside them. They must not match "IPAGothic", so the look-up
  // compares the full length rather than stopping at the NUL.
  EXPECT_EQ(FindFont(std::string("IPA\0Gothic", 10)), "");
}

TEST(FontList, JapaneseOutlineFaces) {
  // The list starts non-empty, so the check below shows that ListFonts replaces the contents
  // instead of appending to them.
  std::vector<std::string> list{"stale"};
  ListFonts(list, true, false);
  // The order must follow CompareText, not plain byte order.
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
    return CompareText(a, b) < 0;
  }));
  for (const char* face : {"IPAGothic", "IPAPGothic", "IPAMincho", "IPAPMincho"})
    EXPECT_NE(std::find(list.begin(), list.end(), face), list.end()) << face;
  EXPECT_EQ(std::find(list.begin(), list.end(), "stale"), list.end());
  for (const std::string& name : list) EXPECT_NE(name[0], '@');
}

TEST(FontList, SystemValuesListOneTrimmedNameALine) {
  TParamCollection vars;
  RegisterTextSysValues(vars);
  for (const char* name : {"@Fonts", "@FixedFonts"}) {
    TParamCollectionItem* item = vars.Find(name);
    ASSERT_NE(item, nullptr) << name;
    const std::string text = item->Value()->AsString();
    EXPECT_EQ(item->Value()->Kind(), PT_STR);
    // Only "@FixedFonts" passes true. Each variable must hold exactly what FontListText produces
    // for its flag.
    EXPECT_EQ(text, FontListText(std::string(name) == "@FixedFonts"));
    for (const std::string& line : SplitLines(text)) {
      EXPECT_FALSE(line.empty());
      // No line may be blank, and TrimControls must leave every line unchanged.
      EXPECT_EQ(TrimControls(line), line);
    }
  }
  EXPECT_NE(FontListText(false).find("IPAGothic"), std::string::npos);
}

}  // namespace
}  // namespace mira::test
