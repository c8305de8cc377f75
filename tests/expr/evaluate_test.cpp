// Operators and the evaluation of hand-encoded stored expressions.
#include <gtest/gtest.h>

#include <climits>

#include "common/error.h"
#include "expr/operators.h"
#include "expr_fixture.h"

namespace mira {
namespace {

using namespace test;

std::unique_ptr<TCustomParam> Const(const Operand& o) {
  auto v = NewParam(o.kind);
  switch (o.kind) {
    case PT_INT: v->SetInt(o.i); break;
    case PT_FLOAT: v->SetFloat(o.x); break;
    case PT_BOOL: static_cast<TParamFlag&>(*v).Items()[0] = uint8_t(o.i); break;
    default: v->SetString(o.s); break;
  }
  return v;
}

std::string Apply(uint8_t code, uint8_t dest_kind, const Operand& a, const Operand& b) {
  auto dest = NewParam(dest_kind);
  auto x = Const(a), y = Const(b);
  TOpScratch scratch;
  ApplyOperator(code, *dest, *x, y.get(), scratch);
  return dest->AsString();
}

TEST(Operators, DestinationKindDecidesArithmetic) {
  struct Case {
    uint8_t code, dest;
    Operand a, b;
    const char* result;
  } cases[] = {
      {OP_ADD, PT_INT, I(1), F(2.5L), "3"},
      {OP_ADD, PT_FLOAT, I(1), F(2.5L), "3.5"},
      {OP_ADD, PT_STR, S("a"), I(1), "a1"},
      {OP_ADD, PT_INT, I(INT32_MAX), I(1), "-2147483648"},
      {OP_SUB, PT_INT, I(2), I(5), "-3"},
      {OP_SUB, PT_FLOAT, F(0.5L), I(2), "-1.5"},
      {OP_MUL, PT_INT, I(65536), I(65536), "0"},
      {OP_MUL, PT_FLOAT, F(1e10L), F(1e10L), "1E20"},
      {OP_DIV, PT_INT, I(-7), I(2), "-3"},
      {OP_DIV, PT_FLOAT, I(7), I(2), "3.5"},
      {OP_MOD, PT_INT, I(-7), I(3), "-1"},
      {OP_MOD, PT_FLOAT, F(7.9L), I(3), "1"},  // always integers
      {OP_OR, PT_INT, I(0x0C), I(0x03), "15"},
      {OP_AND, PT_INT, I(0x0C), I(0x06), "4"},
      {OP_XOR, PT_INT, I(0x0C), I(0x06), "10"},
      {OP_SHL, PT_INT, I(1), I(33), "2"},  // low five bits of b
      {OP_SHL, PT_INT, I(1), I(31), "-2147483648"},
      {OP_SHR, PT_INT, I(-1), I(28), "15"},  // zeros shifted in
      {OP_CONCAT, PT_STR, I(1), F(0.5L), "10.5"},
      {OP_CONCAT, PT_INT, S("1"), S("2"), "12"},
      {OP_ASSIGN, PT_INT, F(2.9L), I(0), "2"},
      {OP_ASSIGN, PT_INT, F(-2.9L), I(0), "-2"},
      {OP_ASSIGN, PT_BOOL, S("true"), I(0), "FALSE"},
  };
  for (const Case& c : cases) EXPECT_EQ(Apply(c.code, c.dest, c.a, c.b), c.result) << int(c.code) << " " << c.result;
}

TEST(Operators, DivisionByZeroIsAnError) {
  EXPECT_THROW(Apply(OP_DIV, PT_INT, I(1), I(0)), EArithmeticError);
  EXPECT_THROW(Apply(OP_MOD, PT_INT, I(1), I(0)), EArithmeticError);
  EXPECT_THROW(Apply(OP_DIV, PT_FLOAT, F(1), F(0)), EArithmeticError);
  EXPECT_THROW(Apply(OP_DIV, PT_INT, I(INT32_MIN), I(-1)), EArithmeticError);
}

// Operand a's kind decides how both sides compare; b's never does.
TEST(Operators, ComparisonRule) {
  struct Case {
    uint8_t code;
    Operand a, b;
    bool result;
  } cases[] = {
      {OP_LT, I(3), F(3.7L), false},      // b truncated to 3
      {OP_LT, F(3), F(3.7L), true},
      {OP_LT, F(3), S("3.7"), true},      // a real: b's text as a real
      {OP_EQ, I(3), S("3"), true},
      {OP_LT, S("10"), I(9), true},       // a string: "10" < "9" byte-wise
      {OP_GT, I(10), S("9"), true},
      {OP_EQ, S("abc"), S("ABC"), false}, // exact bytes
      {OP_GT, S("\x81\x40"), S("z"), true},  // unsigned bytes
      {OP_LE, S("ab"), S("abc"), true},
      {OP_EQ, B(2), B(1), false},         // booleans compare by their stored bytes
      {OP_GT, B(2), B(1), true},
      {OP_EQ, B(1), S("TRUE"), true},
      {OP_EQ, B(1), I(5), true},          // b's boolean byte
      {OP_NE, I(-1), I(1), true},
      {OP_GE, I(-1), I(-1), true},
      {OP_LT, I(-1), I(0), true},         // signed
  };
  TOpScratch scratch;
  for (const Case& c : cases) {
    auto a = Const(c.a), b = Const(c.b);
    EXPECT_EQ(Compare(c.code, *a, *b, scratch), c.result) << int(c.code) << " " << a->AsString() << " " << b->AsString();
  }
}

using Evaluate = ExprTest;

TEST_F(Evaluate, AssignToArgGivesTheResult) {
  TCustomParam* r = Run(ExprBytes().Op(1, "____arg", {I(5)}));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Kind(), PT_INT);
  EXPECT_EQ(r->AsInt(), 5);
}

TEST_F(Evaluate, StatementHasNoResultAndLeavesNoTemporaries) {
  NewVar("x", PT_INT).SetInt(41);
  int32_t before = vars.Count();
  // x = x + 1 as the compiler stores it: ____1 := x + 1; x := ____1.
  EXPECT_EQ(Run(ExprBytes().Op(2, "____1", {V("x"), I(1)}).Op(1, "x", {V("____1")})), nullptr);
  EXPECT_EQ(Var("x").AsInt(), 42);
  EXPECT_EQ(vars.Count(), before);
  EXPECT_EQ(vars.Find("____1"), nullptr);
  EXPECT_EQ(vars.LiveTemps(), 0);
}

TEST_F(Evaluate, TemporaryKindFollowsOperandA) {
  TCustomParam* r = Run(ExprBytes().Op(2, "____1", {I(1), F(2.5L)}).Op(1, "____arg", {V("____1")}));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Kind(), PT_INT);
  EXPECT_EQ(r->AsInt(), 3);
  r = Run(ExprBytes().Op(2, "____1", {F(2.5L), I(1)}).Op(1, "____arg", {V("____1")}));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Kind(), PT_FLOAT);
  EXPECT_EQ(r->AsFloat(), 3.5L);
  struct Case {
    uint8_t code;
    Operand a;
    uint8_t kind;
  } cases[] = {
      {2, S("a"), PT_STR}, {3, F(1), PT_FLOAT}, {3, S("1"), PT_INT}, {6, F(9), PT_INT},  {17, F(1), PT_INT},
      {12, I(1), PT_BOOL}, {20, S("x"), PT_BOOL}, {19, I(1), PT_STR}, {1, B(1), PT_BOOL},
  };
  for (const Case& c : cases) {
    r = Run(ExprBytes().Op(c.code, "____1", {c.a, I(1)}).Op(1, "____arg", {V("____1")}));
    ASSERT_NE(r, nullptr) << int(c.code);
    EXPECT_EQ(r->Kind(), c.kind) << int(c.code);
  }
}

TEST_F(Evaluate, ExistingDestinationKeepsItsKind) {
  NewVar("y", PT_FLOAT);
  NewVar("n", PT_INT);
  NewVar("s", PT_STR);
  Run(ExprBytes().Op(5, "y", {I(7), I(2)}).Op(5, "n", {F(7), F(2)}).Op(2, "s", {I(1), I(2)}));
  EXPECT_EQ(Var("y").AsFloat(), 3.5L);  // a real destination divides as reals
  EXPECT_EQ(Var("n").AsInt(), 3);
  EXPECT_EQ(Var("s").AsString(), "12");  // a string destination concatenates
}

TEST_F(Evaluate, FirstErrorEndsTheEvaluationSilently) {
  NewVar("x", PT_INT);
  NewVar("z", PT_INT);
  TCustomParam* r = Run(ExprBytes()
                            .Op(1, "x", {I(1)})
                            .Op(2, "____1", {V("nope"), I(1)})
                            .Op(1, "z", {I(9)})
                            .Op(1, "____arg", {V("____1")}));
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(Var("x").AsInt(), 1);
  EXPECT_EQ(Var("z").AsInt(), 0);
  EXPECT_EQ(parser.LastError(), "\"nope\" 変数がありません");
  EXPECT_EQ(vars.LiveTemps(), 0);

  // A missing destination is the same error.
  Run(ExprBytes().Op(1, "gone", {I(1)}));
  EXPECT_EQ(parser.LastError(), "\"gone\" 変数がありません");
}

// A result left by an earlier evaluation never stands in for a missing one.
TEST_F(Evaluate, NoStaleResultFromAnEarlierRun) {
  NewVar("x", PT_INT).SetInt(5);
  Load(ExprBytes().Op(1, "____arg", {V("x")}).Bytes());
  parser.Evaluate(sys);
  ASSERT_NE(parser.Result(), nullptr);
  EXPECT_EQ(parser.Result()->AsInt(), 5);
  vars.DeleteVariable("x");
  parser.Evaluate(sys);
  EXPECT_EQ(parser.Result(), nullptr);
}

TEST_F(Evaluate, DivisionByZeroMakesAConditionFalse) {
  TCustomParam* r = Run(ExprBytes().Op(5, "____1", {I(1), I(0)}).Op(12, "____arg", {V("____1"), I(0)}));
  EXPECT_EQ(r, nullptr);
  // A boolean condition reads a missing result as false; nothing else is left behind.
  EXPECT_EQ(vars.LiveTemps(), 0);
}

TEST_F(Evaluate, UnknownOperationCodes) {
  for (uint8_t code : {0, 21, 255}) {
    EXPECT_EQ(Run(ExprBytes().Op(code, "____arg", {I(1), I(2)})), nullptr);
    EXPECT_EQ(parser.LastError(), "不正な式") << int(code);
  }
  // A temporary of a function that does not exist yet is not created either.
  EXPECT_EQ(Run(ExprBytes().Fn(2, "____1", {S("btn"), I(1)}).Op(1, "____arg", {V("____1")})), nullptr);
  EXPECT_EQ(parser.LastError(), "内部エラー");
}

TEST_F(Evaluate, ElementReferenceReadsAndWrites) {
  TCustomParam& a = NewVar("a", PT_INT);
  a.SetDims({2, 3});
  for (int k = 0; k < 6; ++k) a.SetIntAt(k, k);
  // ____1 := a[1, 2]; ____1 := ____1 * 10 (writes the element); ____arg := ____1.
  TCustomParam* r = Run(ExprBytes()
                            .Op(10, "____1", {V("a"), I(1), I(2)})
                            .Op(4, "____1", {V("____1"), I(10)})
                            .Op(1, "____arg", {V("____1")}));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Kind(), PT_INT);
  EXPECT_EQ(r->AsInt(), 50);
  EXPECT_EQ(a.GetIntAt(5), 50);
  EXPECT_EQ(a.GetIntAt(4), 4);
  // A scalar is a one-dimensional array of one element.
  NewVar("k", PT_STR).SetString("v");
  r = Run(ExprBytes().Op(10, "____1", {V("k"), I(0)}).Op(1, "____arg", {V("____1")}));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->AsString(), "v");
}

TEST_F(Evaluate, ElementReferenceErrorTexts) {
  NewVar("a", PT_INT).SetDims({4});
  NewVar("m", PT_INT).SetDims({2, 2});
  struct Case {
    ExprBytes e;
    const char* error;
  } cases[] = {
      {ExprBytes().Op(10, "____1", {V("a"), I(1), I(2)}), "a[1,2]\r\n添え字が不正です"},
      {ExprBytes().Op(10, "____1", {V("a")}), "a[]\r\n添え字が不正です"},
      {ExprBytes().Op(10, "____1", {V("a"), I(4)}), "a[4]\r\n要素数を超えています"},
      {ExprBytes().Op(10, "____1", {V("a"), I(-1)}), "a[-1]\r\n要素数を超えています"},
      {ExprBytes().Op(10, "____1", {V("m"), I(2), I(0)}), "m[2,0]\r\n要素数を超えています"},
      {ExprBytes().Op(10, "____1", {V("m"), I(5)}), "m[5]\r\n添え字が不正です"},
  };
  for (const Case& c : cases) {
    Run(c.e);
    EXPECT_EQ(parser.LastError(), c.error);
  }
}

TEST_F(Evaluate, TemporaryReadBeforeItExistsIsMissing) {
  EXPECT_EQ(Run(ExprBytes().Op(2, "____2", {V("____1"), I(1)}).Op(1, "____1", {I(3)}).Op(1, "____arg", {V("____2")})),
            nullptr);
  EXPECT_EQ(parser.LastError(), "\"____1\" 変数がありません");
}

// The result is the parser's own copy: later changes to variables do not reach it.
TEST_F(Evaluate, ResultIsACopy) {
  TCustomParam& a = NewVar("a", PT_STR);
  a.SetDims({2, 2});
  a.SetStrAt(0, "first");
  TCustomParam* r = Run(ExprBytes().Op(1, "____arg", {V("a")}));
  ASSERT_NE(r, nullptr);
  a.SetStrAt(0, "changed");
  EXPECT_EQ(r->Kind(), PT_STR);
  EXPECT_EQ(r->Count(), 1);  // assignment takes element 0 into a scalar
  EXPECT_EQ(r->AsString(), "first");
}

// A store that already holds a "____" variable: every temporary name is looked up.
TEST_F(Evaluate, ForeignTemporaryNamesAreSeen) {
  NewVar("____9", PT_INT).SetInt(4);
  TCustomParam* r = Run(ExprBytes().Op(2, "____1", {V("____9"), I(1)}).Op(1, "____arg", {V("____1")}));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->AsInt(), 5);
  // A destination that exists is written, keeping its kind.
  Run(ExprBytes().Op(1, "____9", {S("12")}));
  EXPECT_EQ(Var("____9").Kind(), PT_INT);
  EXPECT_EQ(Var("____9").AsInt(), 12);
  EXPECT_EQ(vars.LiveTemps(), 1);
}

// Cached look-ups must follow every change of what a name means.
TEST_F(Evaluate, BindingsFollowTheStore) {
  NewVar("x", PT_INT).SetInt(1);
  Load(ExprBytes().Op(2, "x", {V("x"), I(1)}).Bytes());
  parser.Evaluate(sys);
  EXPECT_EQ(Var("x").AsInt(), 2);
  // Deleted and made again: a new object.
  vars.DeleteVariable("x");
  parser.Evaluate(sys);
  EXPECT_EQ(parser.LastError(), "\"x\" 変数がありません");
  NewVar("x", PT_INT).SetInt(10);
  parser.Evaluate(sys);
  EXPECT_EQ(Var("x").AsInt(), 11);
  // A local of the current depth hides the global only at that depth.
  vars.SetDepth(2);
  NewVar("x", PT_INT, VS_LOCAL).SetInt(100);
  parser.Evaluate(sys);
  EXPECT_EQ(Var("x").AsInt(), 101);
  vars.SetDepth(3);
  parser.Evaluate(sys);
  EXPECT_EQ(Var("x").AsInt(), 12);
  vars.SetDepth(2);
  vars.DeleteDepth(2);
  parser.Evaluate(sys);
  EXPECT_EQ(Var("x").AsInt(), 13);
}

// An expression cached against one store and then run on another must look names up again.
TEST(EvaluateStores, AnotherStoreIsNotMistakenForTheFirst) {
  ExprBytes e;
  e.Op(2, "x", {V("x"), I(1)});
  TMiraParser p;
  TMemoryStream s;
  std::string b = e.Bytes();
  s.Write(b.data(), int64_t(b.size()));
  s.SetPosition(0);
  p.LoadFromStream(s);
  for (int round = 0; round < 3; ++round) {
    TParamCollection vars;
    TSysFuncMan sys(vars);
    vars.NewVariable("x", PT_INT)->Value()->SetInt(round * 10);
    p.Evaluate(sys);
    EXPECT_EQ(vars.Find("x")->Value()->AsInt(), round * 10 + 1);
  }
}

TEST_F(Evaluate, StoredFormRoundTripsAndCopies) {
  ExprBytes e;
  e.Op(2, "____1", {V("x"), F(0.25L)}).Fn(5, "____2", {S("abc")}).Op(12, "____arg", {B(1), V("y")});
  std::string bytes = e.Bytes();
  Load(bytes);
  TMemoryStream out;
  parser.SaveToStream(out);
  EXPECT_EQ(out.View(), bytes);
  TMiraParser copy;
  copy.AssignFrom(parser);
  parser.Clear();
  TMemoryStream out2;
  copy.SaveToStream(out2);
  EXPECT_EQ(out2.View(), bytes);
  ASSERT_EQ(copy.Count(), 3u);
  EXPECT_EQ(copy.Ope(1).func, 5);
}

TEST_F(Evaluate, DamagedStoredFormsAreErrors) {
  std::string good = ExprBytes().Op(1, "____arg", {S("hello")}).Bytes();
  std::vector<std::string> cases;
  for (size_t n = 0; n < good.size(); ++n) cases.push_back(good.substr(0, n));  // every truncation
  std::string huge;
  ExprBytes::Int(huge, 0x7FFFFFFF);  // operation count beyond the data
  cases.push_back(huge);
  std::string neg;
  ExprBytes::Int(neg, -1);
  cases.push_back(neg);
  std::string many_operands;  // one operation claiming 2^31-1 operands
  ExprBytes::Int(many_operands, 1);
  many_operands += char(1);
  ExprBytes::Text(many_operands, "____arg");
  ExprBytes::Int(many_operands, 0x7FFFFFFF);
  cases.push_back(many_operands);
  std::string long_name = good.substr(0, 5);  // a destination longer than the data
  ExprBytes::Int(long_name, 1 << 30);
  cases.push_back(long_name);
  for (const std::string& c : cases) {
    if (c.size() >= 4 && c.substr(0, 4) == std::string("\0\0\0\0", 4)) continue;  // zero operations is valid
    TMemoryStream s;
    s.Write(c.data(), int64_t(c.size()));
    s.SetPosition(0);
    EXPECT_THROW(parser.LoadFromStream(s), EDataError) << c.size();
    EXPECT_EQ(parser.Count(), 0u);
  }
}

}  // namespace
}  // namespace mira
