// The infix compiler: the operation lists it makes, what they compute when the player evaluates
// them, the way back to infix, and the raw form for lists no infix describes.
#include <gtest/gtest.h>

#include "build_error.h"
#include "data/stream.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"
#include "text_helpers.h"

namespace mira::test {
namespace {

using build::ToRaw;

struct Case {
  const char* infix;
  const char* raw;
};

// The stored form: temporaries numbered in the order their operations run, the value of an
// expression assigned to "____arg" last, an assignment written straight into its variable.
TEST(ExprCompiler, MakesThreeAddressOperationLists) {
  const Case cases[] = {
      {"5", "{1 \"____arg\" <- 5}"},
      {"x", "{1 \"____arg\" <- &\"x\"}"},
      {"1 + 2 * 3", "{4 \"____1\" <- 2, 3; 2 \"____2\" <- 1, &\"____1\"; 1 \"____arg\" <- &\"____2\"}"},
      {"(1 + 2) * 3", "{2 \"____1\" <- 1, 2; 4 \"____2\" <- &\"____1\", 3; 1 \"____arg\" <- &\"____2\"}"},
      {"a - b - c", "{3 \"____1\" <- &\"a\", &\"b\"; 3 \"____2\" <- &\"____1\", &\"c\"; 1 \"____arg\" <- &\"____2\"}"},
      {"x = x + 1", "{2 \"x\" <- &\"x\", 1}"},
      {"x = 7", "{1 \"x\" <- 7}"},
      {"x = a[1, j]", "{10 \"____1\" <- &\"a\", 1, &\"j\"; 1 \"x\" <- &\"____1\"}"},
      {"a[i] = 2.5", "{10 \"____1\" <- &\"a\", &\"i\"; 1 \"____1\" <- 2.5}"},
      {"IntToStr(n, \"03\")", "{11 \"____1\" f0 <- &\"n\", \"03\"; 1 \"____arg\" <- &\"____1\"}"},
      {"s = \"a\" ~ @MouseX", "{19 \"s\" <- \"a\", &\"@MouseX\"}"},
      {"-x", "{4 \"____1\" <- &\"x\", -1; 1 \"____arg\" <- &\"____1\"}"},
      {"-2147483648", "{1 \"____arg\" <- -2147483648}"},
      {"$FF | 0x100 ^ 1", "{7 \"____1\" <- 255, 256; 9 \"____2\" <- &\"____1\", 1; 1 \"____arg\" <- &\"____2\"}"},
      {"a > 1 & b <= 2", "{13 \"____1\" <- &\"a\", 1; 16 \"____2\" <- &\"b\", 2; 8 \"____3\" <- &\"____1\", &\"____2\"; 1 \"____arg\" <- &\"____3\"}"},
      {"x << 2 == y >> 1", "{17 \"____1\" <- &\"x\", 2; 18 \"____2\" <- &\"y\", 1; 12 \"____3\" <- &\"____1\", &\"____2\"; 1 \"____arg\" <- &\"____3\"}"},
      {"a != b", "{20 \"____1\" <- &\"a\", &\"b\"; 1 \"____arg\" <- &\"____1\"}"},
      {"a <> b", "{20 \"____1\" <- &\"a\", &\"b\"; 1 \"____arg\" <- &\"____1\"}"},
      {"not t", "{11 \"____1\" f20 <- &\"t\"; 1 \"____arg\" <- &\"____1\"}"},
      {"7 mod 3 % 2", "{6 \"____1\" <- 7, 3; 6 \"____2\" <- &\"____1\", 2; 1 \"____arg\" <- &\"____2\"}"},
      {"true", "{1 \"____arg\" <- true}"},
      {"SetArray(a, 3); a[0] = 1", "{11 \"____1\" f21 <- &\"a\", 3; 10 \"____2\" <- &\"a\", 0; 1 \"____2\" <- 1}"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToRaw(*Compile(c.infix)), c.raw) << c.infix;
}

// The lists run in the player's evaluator and give the values the infix means.
class ExprCompilerRun : public ::testing::Test {
 protected:
  TParamCollection vars;
  TSysFuncMan sys{vars};
  std::string Eval(const std::string& infix) {
    auto p = Compile(infix);
    p->Evaluate(sys);
    return p->Result() ? p->Result()->AsString() : "<none>";
  }
};

TEST_F(ExprCompilerRun, ComputesWhatTheInfixSays) {
  vars.NewVariable("x", PT_INT)->Value()->SetInt(6);
  vars.NewVariable("r", PT_FLOAT)->Value()->SetFloat(1.5);
  TCustomParam* a = vars.NewVariable("a", PT_INT)->Value();
  a->SetDims({2, 3});
  a->SetIntAt(5, 42);
  const std::pair<const char*, const char*> cases[] = {
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"10 - 4 - 3", "3"},
      {"x / 4", "1"},
      {"-x + 1", "-5"},
      {"-r", "-1.5"},
      {"x % 4 << 3", "16"},
      {"-8 >> 28", "15"},
      {"\"n=\" ~ x", "n=6"},
      {"x > 5 & x < 7", "1"},
      {"x == 6 | x == 1", "1"},
      {"a[1, 2] + 1", "43"},
      {"Abs(-3) * 2", "6"},
      {"not (x > 5)", "FALSE"},
  };
  for (const auto& [infix, want] : cases) EXPECT_EQ(Eval(infix), want) << infix;

  EXPECT_EQ(Eval("x = x * 2; a[0, 1] = x + 1"), "<none>");  // statements leave no value
  EXPECT_EQ(vars.Find("x")->Value()->AsInt(), 12);
  EXPECT_EQ(a->GetIntAt(1), 13);
}

// Infix comes back for every list the compiler makes, so the dump prints what was written.
TEST(ExprCompiler, InfixComesBack) {
  const char* cases[] = {
      "1 + 2 * 3", "(1 + 2) * 3", "a - (b - c)", "x = x + 1", "x = a[1, j]", "a[i] = 2.5", "IntToStr(n, \"03\")",
      "s = \"a\" ~ @MouseX", "x * -1", "a > 1 & b <= 2", "x << 2 == y >> 1", "(a | b) & c", "Not(t)",
      "SetArray(a, 3); a[0] = 1", "1.5e-07", "-0.25", "\"tab\\there\"", "true", "x = Random(10); y = x",
  };
  for (const char* c : cases) {
    auto infix = build::ToInfix(*Compile(c));
    ASSERT_TRUE(infix) << c;
    EXPECT_EQ(*infix, c);
  }
}

// A list no infix describes is written in the raw form, which gives back the same bytes.
TEST(ExprCompiler, RawFormKeepsListsThatInfixCannot) {
  TMiraParser p;
  p.Add(2, "____9").operands.push_back(NewParam(PT_INT));   // a temporary nobody reads
  auto& op = p.Add(11, "odd name", 200);                     // no such function; a name with a blank
  auto real = NewParam(PT_FLOAT);
  real->SetFloat(1.0L / 3);
  op.operands.push_back(std::move(real));
  auto odd_bool = std::make_unique<TParamFlag>();
  odd_bool->Items()[0] = 7;
  op.operands.push_back(std::move(odd_bool));
  p.Add(1, "____arg");  // no operand at all
  p.Prepare();
  EXPECT_FALSE(build::ToInfix(p));
  std::string text = build::ToText(p);
  EXPECT_EQ(text.front(), '{');
  EXPECT_EQ(build::StoredBytes(*Compile(text)), build::StoredBytes(p));
  EXPECT_EQ(build::StoredBytes(*Compile("{}")), build::StoredBytes(TMiraParser()));
}

TEST(ExprCompiler, JapaneseNamesAndTextAreStoredAsCp932) {
  auto p = Compile(U8(u8"名前 = \"こんにちは\""));
  ASSERT_EQ(p->Count(), 1u);
  EXPECT_EQ(p->Ope(0).dest, "名前");
  EXPECT_EQ(p->Ope(0).operands[0]->AsString(), "こんにちは");
  EXPECT_EQ(*build::ToInfix(*p), U8(u8"名前 = \"こんにちは\""));
}

TEST(ExprCompiler, RejectsBadExpressions) {
  const std::pair<const char*, const char*> cases[] = {
      {"1 +", "expected a value"},
      {"(1 + 2", "expected \")\""},
      {"Foo(1)", "unknown system function \"Foo\""},
      {"@Nothing + 1", "unknown system value \"@Nothing\""},
      {"2147483648", "out of range"},
      {"$100000000", "out of range"},
      {"1 2", "unexpected text"},
      {"\"open", "closing"},
      {"x; 1", "does nothing"},
      {"{1 \"x\" <- ?}", "unexpected character"},
      {"{1 x <- 1}", "quoted destination"},
  };
  // Nesting deep enough to exhaust the stack is refused, not followed.
  EXPECT_THROW(Compile(std::string(100000, '(') + "1"), build::EBuildError);
  EXPECT_THROW(Compile(std::string(100000, '-') + "x"), build::EBuildError);
  EXPECT_NO_THROW(Compile(std::string(50, '(') + "1" + std::string(50, ')')));
  for (const auto& [text, message] : cases) {
    try {
      Compile(text);
      ADD_FAILURE() << text << " compiled";
    } catch (const build::EBuildError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << text << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace mira::test
