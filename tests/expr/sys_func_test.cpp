// System functions called from hand-encoded expressions.
#include <gtest/gtest.h>

#include "common/error.h"
#include "data/file_manager.h"
#include "expr/text_funcs.h"
#include "expr_fixture.h"
#include "support/temp_dir.h"

namespace mira {
namespace {

using namespace test;
using SysFunc = ExprTest;

struct Case {
  uint8_t func;
  std::vector<Operand> args;
  const char* result;
};

// Each case runs as its own expression through Call, but all of them share the fixture's variable
// store, so a case sees whatever earlier cases left there; a failure names the function code and
// the expected text.
#define EXPECT_CALLS(...)                                                        \
  for (const Case& c : std::initializer_list<Case>{__VA_ARGS__})                 \
  EXPECT_EQ(Call(c.func, c.args), c.result) << "function " << int(c.func) << ": " << c.result

// From the expected texts: function 0 pads to the width in its second operand, with zeros for "03"
// and trailing spaces for "-4", and a width that is not a number ends the expression; function 1
// writes hexadecimal at least that many digits wide, and -1 still gives all eight digits of its 32
// bits.
TEST_F(SysFunc, TextByBytes) {
  // Function 7 takes a 1-based start, where 0 behaves like 1, and an optional length; a start past
  // the end or a negative length gives empty text. Function 15 returns a 1-based byte position or
  // 0, also for an empty needle. In function 83 a fourth operand of 1 replaces every match and a
  // fifth ignores case, so "aXbx" loses both x's. Function 133 appends the separator only to
  // non-empty text.
  EXPECT_CALLS({0, {I(-42)}, "-42"}, {0, {I(7), S("03")}, "007"}, {0, {I(7), S("-4")}, "7   "},
               {0, {I(7), S("x")}, "<none>"}, {1, {I(255), I(4)}, "00FF"}, {1, {I(-1), I(2)}, "FFFFFFFF"},
               {5, {S("\x82\xA0\x82\xA2")}, "4"}, {7, {S("abcdef"), I(3)}, "cdef"}, {7, {S("abcdef"), I(3), I(2)}, "cd"},
               {7, {S("abcdef"), I(0), I(2)}, "ab"}, {7, {S("abc"), I(4)}, ""}, {7, {S("abc"), I(1), I(-1)}, ""},
               {13, {S("a"), S("b")}, "-1"}, {13, {S("abc"), S("ab")}, "1"}, {13, {S("x"), S("x")}, "0"},
               {14, {S("ABC"), S("abc")}, "0"}, {15, {S("cd"), S("abcdcd")}, "3"}, {15, {S("x"), S("abc")}, "0"},
               {15, {S(""), S("abc")}, "0"}, {17, {S(" \t a b \r\n")}, "a b"},
               {18, {S("\x81\x40 a\x81\x40 ")}, "a"}, {73, {S("AbC\x83\x41")}, "abc\x83\x41"},
               {74, {S("abc")}, "ABC"}, {82, {S("ab"), I(3)}, "ababab"}, {82, {S("ab"), I(-1)}, ""},
               {83, {S("a-b-c"), S("-"), S("+")}, "a+b-c"}, {83, {S("a-b-c"), S("-"), S("+"), B(1)}, "a+b+c"},
               {83, {S("aXbx"), S("x"), S(""), B(1), B(1)}, "ab"}, {133, {S(","), S("a")}, "a,"},
               {133, {S(","), S("")}, ""});
}

// Functions 6, 8 and 16 count characters, a lead byte and its trail byte forming one, while 15
// counts bytes; so "\xA0\x82" is found at byte 2 by 15 but not found by 16, because it only spans
// a character boundary.
TEST_F(SysFunc, TextByCharacters) {
  const std::string aiu = "\x82\xA0\x82\xA2\x82\xA4";  // three double-byte characters
  // Function 64's cases cover a lead byte ending ordinary text, two lead bytes, a lone lead byte,
  // and a complete double-byte character at the end.
  EXPECT_CALLS({6, {S("\x82\xA0\x82\xA2")}, "2"}, {6, {S("a\x82\xA0z")}, "3"}, {8, {S(aiu), I(2)}, "\x82\xA2\x82\xA4"},
               {8, {S(aiu), I(2), I(1)}, "\x82\xA2"}, {16, {S("\x82\xA4"), S(aiu)}, "3"},
               // "\xA0\x82" would match across two characters by bytes, never by characters.
               {16, {S("\xA0\x82"), S(aiu)}, "0"}, {15, {S("\xA0\x82"), S(aiu)}, "2"},
               {64, {S("ab\x82")}, "ab"}, {64, {S("\x82\x82")}, "\x82\x82"}, {64, {S("\x82")}, "\x82"},
               {64, {S("a\x82\xA0")}, "a\x82\xA0"});
}

// Functions 9 to 12 change the string variable passed by reference instead of returning text: 9
// and 10 delete from a 1-based start, 11 and 12 insert the first operand before a position; 9 and
// 11 count bytes, 10 and 12 count characters.
TEST_F(SysFunc, InPlaceTextFunctions) {
  NewVar("s", PT_STR).SetString("abcdef");
  // Deleting three from position 2 of "abcdef" removes "bcd".
  Call(9, {V("s"), I(2), I(3)});
  EXPECT_EQ(Var("s").AsString(), "aef");
  // "XY" goes before position 2, between "a" and "ef".
  Call(11, {S("XY"), V("s"), I(2)});
  EXPECT_EQ(Var("s").AsString(), "aXYef");
  // Without a count, everything from position 4 on is deleted.
  Call(9, {V("s"), I(4)});
  EXPECT_EQ(Var("s").AsString(), "aXY");
  // A position past the end appends.
  Call(11, {S("!"), V("s"), I(99)});
  EXPECT_EQ(Var("s").AsString(), "aXY!");
  // Three double-byte characters, so position 2 is the middle character for functions 10 and 12.
  Var("s").SetString("\x82\xA0\x82\xA2\x82\xA4");
  Call(10, {V("s"), I(2), I(1)});
  EXPECT_EQ(Var("s").AsString(), "\x82\xA0\x82\xA4");
  Call(12, {S("z"), V("s"), I(2)});
  EXPECT_EQ(Var("s").AsString(), "\x82\xA0z\x82\xA4");
  // Not a variable: the expression ends.
  EXPECT_EQ(Call(9, {S("abc"), I(1)}), "<none>");
  // The error text starts with the function's own name before the colon.
  EXPECT_EQ(parser.LastError(), "Delete:変数が見つかりません");
}

// Paths use backslashes. 75 keeps the directory with its trailing backslash, 76 the name, 77 the
// extension with its dot and empty when the only dot is in a directory; 80 replaces or appends an
// extension; 79 ensures a trailing backslash, even on empty text. 78 and 81 test the byte at a
// 1-based position, 81 against a set of delimiters, and a trail byte never counts.
TEST_F(SysFunc, FileNames) {
  EXPECT_CALLS({75, {S("data\\bg\\a.png")}, "data\\bg\\"}, {76, {S("data\\bg\\a.png")}, "a.png"},
               {77, {S("data\\bg\\a.png")}, ".png"}, {77, {S("dir.x\\file")}, ""},
               {80, {S("a\\b.txt"), S(".dat")}, "a\\b.dat"}, {80, {S("a.d\\b"), S(".x")}, "a.d\\b.x"},
               {79, {S("a")}, "a\\"}, {79, {S("a\\")}, "a\\"}, {79, {S("")}, "\\"},
               // 0x95 0x5C is one character whose second byte looks like a backslash.
               {79, {S("\x95\x5C")}, "\x95\x5C\\"}, {78, {S("\x95\x5C"), I(2)}, "FALSE"},
               {78, {S("a\\"), I(2)}, "TRUE"}, {78, {S("a\\"), I(3)}, "FALSE"},
               {76, {S("\x95\x5C.txt")}, "\x95\x5C.txt"},
               {81, {S(",;"), S("a;b"), I(2)}, "TRUE"}, {81, {S(",;"), S("a;b"), I(1)}, "FALSE"});
}

TEST_F(SysFunc, HanToZenAndBack) {
  // Function 85 turns single-byte text into double-byte forms and drops the CR LF, while 86 maps
  // back, keeps CR LF and leaves characters without a single-byte form as they are; bytes 0x7F and
  // 0xFF vanish in 85.
  EXPECT_CALLS({85, {S("A1 b\r\n")}, "\x82\x60\x82\x50\x81\x40\x82\x82"},
               {85, {S("\"'\\~")}, "\x81\x68\x81\x66\x81\x8F\x81\x60"},
               {85, {S("\xB6\xDE")}, "\x83\x4B"},          // ka + voiced mark: ga
               {85, {S("\xCA\xDF\xCA\xDE")}, "\x83\x70\x83\x6F"},  // pa, ba
               {85, {S("\xB3\xDE")}, "\x83\x45\x81\x4A"},  // u + voiced mark stays two
               {85, {S("\xB1\xA1\xDE")}, "\x83\x41\x81\x42\x81\x4A"},
               {85, {S("\x82\xA0\x7F\xFF")}, "\x82\xA0"},
               {86, {S("\x82\x60\x81\x40\x81\x67\x81\x68\r\n")}, "A \"\"\r\n"},
               {86, {S("\x83\x4B\x83\x70")}, "\xB6\xDE\xCA\xDF"}, {86, {S("\x82\xA0z")}, "\x82\xA0z"});
  // Every printable ASCII character and half-width katakana comes back.
  std::string all;
  // Printable ASCII 0x20 to 0x7E, then the half-width katakana range 0xA1 to 0xDD.
  for (int b = 0x20; b < 0x7F; ++b) all += char(b);
  for (int b = 0xA1; b <= 0xDD; ++b) all += char(b);
  // Calls the two text functions directly rather than through an expression.
  EXPECT_EQ(ZenToHan(HanToZen(all)), all);
}

TEST_F(SysFunc, Mathematics) {
  // 37 truncates toward zero and also accepts text; 48 of INT32_MIN stays -2147483648; 126 returns
  // the smaller and 127 the larger of two integers, 128 and 129 the same for reals. Inputs that 42
  // and 43 reject end the expression with no result. Reals print in the 15-digit general form.
  EXPECT_CALLS({20, {B(1)}, "FALSE"}, {37, {F(-2.9L)}, "-2"}, {37, {S("7.9")}, "7"}, {38, {I(3)}, "3"},
               {39, {F(0)}, "0"}, {40, {F(0)}, "1"}, {44, {F(1)}, "0.785398163397448"},
               {45, {F(1), F(0)}, "1.5707963267949"}, {46, {I(3), I(4)}, "5"}, {48, {I(-5)}, "5"},
               {48, {I(INT32_MIN)}, "-2147483648"}, {49, {F(-0.5L)}, "0.5"}, {126, {I(3), I(-4)}, "-4"},
               {127, {I(3), I(-4)}, "3"}, {128, {F(0.5L), F(0.25L)}, "0.25"}, {129, {F(0.5L), I(1)}, "1"},
               {42, {F(2)}, "<none>"}, {43, {F(-1.5L)}, "<none>"});
}

// With seed 0 the generator state advances as state * 134775813 + 1 modulo 2^32 before each call,
// and the result is the high 32 bits of range * state, so it stays below the range; for example
// the first state is 1, and (1000 * 1) >> 32 is 0.
TEST_F(SysFunc, RandomIsTheDescribedGenerator) {
  // RandSeed returns the generator state by reference, so assigning it fixes the sequence.
  sys.RandSeed() = 0;
  uint32_t state = 0;
  for (int k = 0; k < 20; ++k) {
    // uint32_t arithmetic wraps modulo 2^32, as the generator does.
    state = state * 134775813u + 1u;
    EXPECT_EQ(Call(26, {I(1000)}), std::to_string((uint64_t(1000) * state) >> 32));
  }
  // A range of 1 always gives 0, since the product stays below 2^32.
  for (int k = 0; k < 20; ++k) EXPECT_EQ(Call(26, {I(1)}), "0");
}

TEST_F(SysFunc, DatesAndTimes) {
  // Day 0 is 1899-12-30, so 2000-01-01 is day 36526; invalid dates and hour 24 give no result, and
  // 12:00 is 0.5. From 0 and 45351 giving 7 and 5, the weekday counts from Sunday as 1. For -1.25
  // the date is the day before day 0, and the time is read from the fraction's distance, giving
  // hour 6.
  EXPECT_CALLS({51, {I(1899), I(12), I(30)}, "0"}, {51, {I(2000), I(1), I(1)}, "36526"},
               {51, {I(2000), I(2), I(30)}, "<none>"}, {51, {I(2024), I(2), I(29)}, "45351"},
               {52, {I(12), I(0), I(0)}, "0.5"}, {52, {I(24), I(0), I(0)}, "<none>"},
               {55, {F(36526.75L)}, "2000"}, {56, {F(45351)}, "2"}, {57, {F(45351)}, "29"},
               {58, {F(36526.75L)}, "18"}, {59, {F(0.5L + 1.0L / 1440 * 7)}, "7"},
               {60, {F(1.0L / 86400 * 59)}, "59"}, {61, {F(0)}, "7"}, {61, {F(36526)}, "7"},
               {61, {F(45351)}, "5"}, {62, {F(45351)}, "Thursday"}, {63, {F(45352)}, "金"},
               {55, {F(-1.25L)}, "1899"}, {57, {F(-1.25L)}, "29"}, {58, {F(-1.25L)}, "6"},
               {55, {F(-700000)}, "0"});
  NewVar("y", PT_INT);
  NewVar("m", PT_INT);
  NewVar("d", PT_STR);
  // Function 53 writes year, month and day through the three references, converting to each
  // variable's kind, so d gets the text "29"; the .9 fraction of a day does not move the date.
  Call(53, {F(45351.9L), V("y"), V("m"), V("d")});
  EXPECT_EQ(Var("y").AsInt(), 2024);
  EXPECT_EQ(Var("m").AsInt(), 2);
  EXPECT_EQ(Var("d").AsString(), "29");
  // Function 54 does the same for the time: 0.75 of a day is 18:00, plus 61 seconds gives
  // 18:01:01.
  Call(54, {F(0.75L + 1.0L / 86400 * 61), V("y"), V("m"), V("d")});
  EXPECT_EQ(Var("y").AsInt(), 18);
  EXPECT_EQ(Var("m").AsInt(), 1);
  EXPECT_EQ(Var("d").AsString(), "1");
}

TEST_F(SysFunc, Variables) {
  // Function 50 finds a name regardless of case and knows the "@Pi" name; 130 returns a kind code
  // matching the operand kind bytes (2 for the real variable, 4 for text, 3 for a boolean), and a
  // reference to "@Temp" gives 0.
  NewVar("n", PT_FLOAT);
  EXPECT_CALLS({50, {S("n")}, "TRUE"}, {50, {S("N")}, "TRUE"}, {50, {S("m")}, "FALSE"},
               {50, {S("@Pi")}, "TRUE"}, {130, {V("n")}, "2"}, {130, {S("x")}, "4"}, {130, {B(0)}, "3"},
               {130, {V("@Temp")}, "0"});
}

// Temporaries live in the store while their expression runs, so functions can see them.
TEST_F(SysFunc, TemporariesAreVisibleDuringTheirExpression) {
  // Code 2 with two integers stores into the temporary "____1"; the next operation passes that
  // name as text to function 50, which must find it in the store.
  TCustomParam* r = Run(ExprBytes()
                            .Op(2, "____1", {I(1), I(2)})
                            .Fn(50, "____2", {S("____1")})
                            .Op(1, "____arg", {V("____2")}));
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->AsBool());
  // After the run, the temporaries are gone from the store.
  EXPECT_EQ(vars.Find("____1"), nullptr);
  // The destination of the call is created before the call runs.
  EXPECT_EQ(Call(50, {S("____1")}), "TRUE");
  EXPECT_EQ(Call(50, {S("____2")}), "FALSE");
}

TEST_F(SysFunc, ArraySizesAndFilling) {
  TCustomParam& a = NewVar("a", PT_INT);
  // Function 21 sets the dimensions from its further operands, here 2 by 3.
  Call(21, {V("a"), I(2), I(3)});
  EXPECT_EQ(a.Dims(), (TDims{2, 3}));
  // Function 4 alone gives the element count; with an index it counts dimensions from the last, so
  // 0 gives 3, 1 gives 2, and an index past the count gives 1. A non-reference first operand is an
  // error.
  EXPECT_CALLS({4, {V("a")}, "6"}, {4, {V("a"), I(0)}, "3"}, {4, {V("a"), I(1)}, "2"}, {4, {V("a"), I(5)}, "1"},
               {4, {I(3)}, "<none>"});
  EXPECT_EQ(parser.LastError(), "GetArraySize:変数が見つかりません");
  // Function 22 converts "7" to the integer kind and writes it into every element, the last being
  // element 5.
  Call(22, {V("a"), S("7")});
  EXPECT_EQ(a.GetIntAt(5), 7);
  // A zero dimension is rejected and the array keeps its six elements.
  EXPECT_EQ(Call(21, {V("a"), I(0)}), "<none>");
  EXPECT_EQ(parser.LastError(), "配列の要素数が不正です");
  EXPECT_EQ(a.Count(), 6);
  // The name as text is not a reference, so the variable is not found.
  EXPECT_EQ(Call(21, {S("a"), I(2)}), "<none>");
  EXPECT_EQ(parser.LastError(), "SetArray:変数が見つかりません");
  // 2^20 by 2^20 is 2^40 elements, beyond what SetDims accepts.
  EXPECT_EQ(Call(21, {V("a"), I(1 << 20), I(1 << 20)}), "<none>");  // far too many elements
  // CopyMem needs two variables of one kind.
  TCustomParam& b = NewVar("b", PT_INT);
  // Function 23 copies shape and elements into b, since both hold integers.
  Call(23, {V("b"), V("a")});
  EXPECT_EQ(b.Dims(), (TDims{2, 3}));
  EXPECT_EQ(b.GetIntAt(4), 7);
  NewVar("s", PT_STR);
  EXPECT_EQ(Call(23, {V("s"), V("a")}), "<none>");
  EXPECT_EQ(parser.LastError(), "CopyMem:変数の型があいません");
  EXPECT_EQ(Call(22, {I(1), I(1)}), "<none>");
  EXPECT_EQ(parser.LastError(), "FillMem:変数が見つかりません");
}

TEST_F(SysFunc, TextLists) {
  // Function 29 splits text into the array passed by reference and makes it one-dimensional with
  // one element per part. Without a delimiter operand it breaks at CR LF, LF or CR; with one, each
  // of its characters is a delimiter. A delimiter at the start gives an empty first part, but one
  // at the end adds no empty last part.
  TCustomParam& a = NewVar("a", PT_STR);
  struct SplitCase {
    std::vector<Operand> args;
    std::vector<std::string> parts;
  } cases[] = {
      {{S("a\r\nb\nc\rd"), V("a")}, {"a", "b", "c", "d"}},
      {{S("a\r\n\r\nb\r\n"), V("a")}, {"a", "", "b"}},
      {{S("a,b;;c,"), V("a"), S(",;")}, {"a", "b", "", "c"}},
      {{S(",a"), V("a"), S(",")}, {"", "a"}},
      {{S("x\r\ny"), V("a"), S("\r\n")}, {"x", "y"}},
      // 0x95 0x5C: the second byte is never a delimiter.
      {{S("\x95\x5C\\b"), V("a"), S("\\")}, {"\x95\x5C", "b"}},
  };
  // Every case reuses a, so each split must replace the previous shape.
  for (const SplitCase& c : cases) {
    Call(29, c.args);
    ASSERT_EQ(a.Count(), int32_t(c.parts.size())) << c.args[0].s;
    EXPECT_EQ(a.Dims(), (TDims{a.Count()}));
    for (size_t k = 0; k < c.parts.size(); ++k) EXPECT_EQ(a.GetStrAt(int32_t(k)), c.parts[k]);
  }
  // An empty text has no parts: the dimension error, a unchanged.
  EXPECT_EQ(Call(29, {S(""), V("a")}), "<none>");
  EXPECT_EQ(parser.LastError(), "配列の要素数が不正です");
  EXPECT_EQ(a.Count(), 2);
  // Function 28 joins with CR LF by default or with the given separator.
  EXPECT_EQ(Call(28, {V("a")}), "\x95\x5C\r\nb");
  EXPECT_EQ(Call(28, {V("a"), S("|")}), "\x95\x5C|b");
  // An integer array takes the parts as numbers.
  TCustomParam& n = NewVar("n", PT_INT);
  // Parts go through integer conversion, so "$10" is 16 and "x" becomes 0.
  Call(29, {S("3,$10,x"), V("n"), S(",")});
  EXPECT_EQ(n.Count(), 3);
  EXPECT_EQ(n.GetIntAt(1), 16);
  EXPECT_EQ(n.GetIntAt(2), 0);
  // IndexOfStr and SortStr.
  Call(29, {S("pear\nApple\nbanana\napple"), V("a")});
  // Function 30's third operand is case sensitivity, defaulting to on, and the fourth is partial
  // matching; "apple" finds index 3 exactly, "APPLE" without case finds "Apple" at 1, and "an" as
  // a part finds "banana" at 2.
  EXPECT_CALLS({30, {V("a"), S("apple")}, "3"}, {30, {V("a"), S("APPLE"), B(0)}, "1"},
               {30, {V("a"), S("an"), B(1), B(1)}, "2"}, {30, {V("a"), S("x")}, "-1"});
  // The sorted order agrees with byte order, which puts "Apple" before "apple".
  Call(31, {V("a")});
  EXPECT_EQ(Call(28, {V("a"), S(",")}), "Apple,apple,banana,pear");
}

TEST_F(SysFunc, GrowingAndShrinkingArrays) {
  // Function 66 appends one value, converted to the array's kind, and returns the new count, so
  // 4.5 becomes 4. Function 67 inserts a value, or every element of an array, at a 0-based
  // position, and 68 deletes a count from a position; both clamp positions and counts to the
  // array.
  TCustomParam& a = NewVar("a", PT_INT);
  TCustomParam& f = NewVar("f", PT_FLOAT);
  Call(29, {S("1,2,3"), V("a"), S(",")});
  EXPECT_EQ(Call(66, {V("a"), F(4.5L)}), "4");
  EXPECT_EQ(Call(28, {V("a"), S(",")}), "1,2,3,4");
  Call(29, {S("7,8"), V("f"), S(",")});
  EXPECT_EQ(Call(67, {V("a"), I(1), V("f")}), "6");
  EXPECT_EQ(Call(28, {V("a"), S(",")}), "1,7,8,2,3,4");
  EXPECT_EQ(Call(67, {V("a"), I(-5), I(0)}), "7");  // position limited to the start
  EXPECT_EQ(Call(67, {V("a"), I(99), I(9)}), "8");  // and to the end
  EXPECT_EQ(Call(28, {V("a"), S(",")}), "0,1,7,8,2,3,4,9");
  // From "0,1,7,8,2,3,4,9", deleting 10 from position 6 removes only "4,9", leaving six.
  EXPECT_EQ(Call(68, {V("a"), I(6), I(10)}), "6");
  // Two from position 1 removes "1,7", leaving "0,8,2,3".
  EXPECT_EQ(Call(68, {V("a"), I(1), I(2)}), "4");
  EXPECT_EQ(Call(28, {V("a"), S(",")}), "0,8,2,3");
  // Position -3 clamps to 0 and removes the "0".
  EXPECT_EQ(Call(68, {V("a"), I(-3), I(1)}), "3");
  EXPECT_EQ(Call(68, {V("a"), I(0), I(3)}), "<none>");  // every element: the dimension error
  EXPECT_EQ(Call(28, {V("a"), S(",")}), "8,2,3");
  // Two-dimensional arrays are left alone.
  TCustomParam& m = NewVar("m", PT_INT);
  m.SetDims({2, 2});
  // A two-dimensional operand or target is refused, and the count returned is the unchanged one.
  EXPECT_EQ(Call(66, {V("a"), V("m")}), "3");
  EXPECT_EQ(Call(66, {V("m"), I(1)}), "4");
  EXPECT_EQ(Call(68, {V("m"), I(0), I(1)}), "4");
  // CopyArray: shape of b, elements converted to a's kind.
  m.SetIntAt(3, 5);
  // Function 70 gives f the shape of m and converts each element to a real.
  EXPECT_EQ(Call(70, {V("f"), V("m")}), "TRUE");
  EXPECT_EQ(f.Dims(), (TDims{2, 2}));
  EXPECT_EQ(f.GetFloatAt(3), 5);
  // A scalar source makes f a scalar with no dimensions.
  EXPECT_EQ(Call(70, {V("f"), S("2.5")}), "TRUE");
  EXPECT_EQ(f.Count(), 1);
  EXPECT_TRUE(f.Dims().empty());
  EXPECT_EQ(f.AsFloat(), 2.5L);
  EXPECT_EQ(a.Count(), 3);
}

TEST_F(SysFunc, FilesThroughTheFileManager) {
  // Files live under a temporary folder, with names in the expressions written with backslashes.
  TempDir dir;
  dir.Write("data/lines.txt", "one\r\ntwo\nthree\r\n");
  dir.Write("empty.txt", "");
  TVrFileManager files;
  files.SetFolder(dir.Path());
  // The function manager needs the file manager before the file functions can reach the folder.
  sys.SetFiles(files);
  TCustomParam& a = NewVar("a", PT_STR);
  a.SetString("old");
  // Function 71 finds a file regardless of the case of its path. Function 72 returns FALSE for a
  // missing or empty file and then leaves the variable untouched.
  EXPECT_CALLS({71, {S("DATA\\Lines.txt")}, "TRUE"}, {71, {S("data\\none.txt")}, "FALSE"},
               {72, {V("a"), S("data\\none.txt")}, "FALSE"}, {72, {V("a"), S("empty.txt")}, "FALSE"});
  EXPECT_EQ(a.AsString(), "old");
  EXPECT_EQ(Call(72, {V("a"), S("data\\lines.txt")}), "TRUE");
  // Lines break at CR LF or LF, and the final break adds no empty element.
  EXPECT_EQ(a.Dims(), (TDims{3}));
  EXPECT_EQ(a.GetStrAt(2), "three");
}

TEST_F(SysFunc, OpenUrlIgnoresOtherSchemes) {
  // Only "http..." and "ftp..." reach the desktop; these must not start anything.
  EXPECT_EQ(Call(135, {S("file:///etc/passwd")}), "0");
  // Even an upper-case scheme returns 0 and records no error.
  EXPECT_EQ(Call(135, {S("HTTP://example.com")}), "0");
  EXPECT_EQ(parser.LastError(), "");
}

TEST_F(SysFunc, FunctionsOfMissingSubsystemsChangeNothing) {
  NewVar("x", PT_INT).SetInt(5);
  // Each listed code runs with x as its destination and must report the internal error text while
  // x keeps 5; an unused code, 200, does the same.
  for (uint8_t func : {2, 3, 19, 24, 25, 27, 32, 33, 34, 35, 36, 47, 65, 69, 87, 100, 124, 125, 131, 132, 134}) {
    Run(ExprBytes().Fn(func, "x", {S("c"), I(1), I(2)}));
    EXPECT_EQ(parser.LastError(), "内部エラー") << int(func);
    EXPECT_EQ(Var("x").AsInt(), 5);
  }
  Run(ExprBytes().Fn(200, "x", {}));
  EXPECT_EQ(parser.LastError(), "内部エラー");
}

}  // namespace
}  // namespace mira
