#include "common/cp932.h"
#include "common/tab_strings.h"

#include <gtest/gtest.h>

namespace mira {
namespace {

// "表" is 0x95 0x5C: its trail byte is the path delimiter; "ソ" is 0x83 0x5C; "ア" is 0x83 0x41.
const std::string kHyo = "\x95\x5C";
const std::string kA = "\x83\x41";

TEST(Cp932, DelimiterScanningSkipsTrailBytes) {
  std::string path = "dir\\" + kHyo + "x";
  EXPECT_EQ(LastDelimiter(path, '\\'), 3u);
  EXPECT_EQ(LastDelimiter(kHyo, '\\'), std::string::npos);
  EXPECT_EQ(FindChar(kHyo + "\\", '\\'), 2u);
  EXPECT_TRUE(IsTrailByteAt(path, 5));
  EXPECT_FALSE(IsTrailByteAt(path, 4));
}

TEST(Cp932, CasingTouchesAsciiLettersOnly) {
  // The trail byte 0x41 ('A') of "ア" must stay, and so must the lead byte.
  EXPECT_EQ(LowerCase("ABC" + kA + "Z"), "abc" + kA + "z");
  EXPECT_EQ(UpperCase("abc" + kA + "z"), "ABC" + kA + "Z");
  EXPECT_TRUE(SameText("Game" + kA + ".DAT", "gAME" + kA + ".dat"));
  EXPECT_FALSE(SameText("\x83\x41", "\x83\x61"));  // "ア" vs "ャ"-like pair differing in the trail byte
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  EXPECT_GT(CompareText("abcd", "ABC"), 0);
}

TEST(Cp932, ConvertsToAndFromUtf8) {
  // "日本語" in CP932 and UTF-8.
  const std::string sjis = "\x93\xFA\x96\x7B\x8C\xEA";
  const std::string utf8 = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
  EXPECT_EQ(Cp932ToUtf8(sjis), utf8);
  EXPECT_EQ(Utf8ToCp932(utf8), sjis);
  EXPECT_EQ(Cp932ToUtf8("\x95\x5C"), "\xE8\xA1\xA8");
  std::string out = "keep";
  EXPECT_FALSE(TryCp932ToUtf8("\x81", out));  // a lone lead byte
  EXPECT_EQ(out, "keep");
  EXPECT_EQ(Cp932ToUtf8("a\x81"), "a?");
}

// What CP932 lacks becomes one '?' per character, however many bytes it has in UTF-8; bytes
// that start no UTF-8 character become one '?' each.
TEST(Cp932, CharactersCp932LacksBecomeOneQuestionMarkEach) {
  struct Case {
    std::string utf8, sjis;
  };
  const Case cases[] = {
      {"a\xF0\x9F\x98\x80" "b", "a?b"},              // an emoji: four bytes
      {"\xC3\xA9", "?"},                            // e acute: two bytes
      {"\xE4\xB8\x82\xE6\x97\xA5", "?\x93\xFA"},  // a character outside JIS X 0208, then "日"
      {"\xFF\xFE" "x", "??x"},                         // bytes of no UTF-8 character
      {"\xE6\x97", "??"},                           // a character cut short: its two bytes, one '?' each
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp932(c.utf8), c.sjis) << c.utf8;
}

TEST(TabStrings, SplitsAtSeparatorsOutsideDoubleByteCharacters) {
  struct Case {
    std::string line;
    char sep;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"", '\t', {}},
      {"a\tb", '\t', {"a", "b"}},
      {"a\t\tb", '\t', {"a", "", "b"}},
      {"a\t", '\t', {"a"}},
      {"\ta", '\t', {"", "a"}},
      {kHyo + "\\x", '\\', {kHyo, "x"}},  // 0x5C as a trail byte is not a separator
      {"a,b", ',', {"a", "b"}},
  };
  for (const Case& c : cases) {
    TTabStrings t;
    t.SetLine(c.line, c.sep);
    EXPECT_EQ(t.Items(), c.items) << c.line;
  }
}

}  // namespace
}  // namespace mira
