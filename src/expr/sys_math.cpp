// Mathematics: the generator, conversions, trigonometry, absolute values, minimum and maximum.
#include <cmath>
#include <cstdlib>

#include "expr/conversions.h"
#include "expr/operators.h"
#include "expr/sys_func_man.h"

namespace mira {

namespace {

// An operation without a real answer (the arc sine of 2) is an invalid floating-point
// operation, which ends the expression instead of leaving a NaN in a variable.
long double Checked(long double r, long double x, long double y = 0) {
  // A NaN argument passes through unchanged; only a NaN that the operation itself produced raises,
  // as asin(2) does.
  if (std::isnan(r) && !std::isnan(x) && !std::isnan(y)) throw EArithmeticError("不正な浮動小数点演算です");
  return r;
}

void FnNot(TSysCall& c) { c.dest.SetBool(!c.Bool(0)); }
void FnRandom(TSysCall& c) { c.dest.SetInt(c.man.Random(c.Int(0))); }
void FnInt(TSysCall& c) { c.dest.SetInt(TruncToInt(c.Float(0))); }
void FnFloat(TSysCall& c) { c.dest.SetFloat(c.Float(0)); }

// Wraps a one-argument real function as a system function, raising through Checked on an undefined
// result.
template <long double (*F)(long double)>
void Unary(TSysCall& c) {
  long double x = c.Float(0);
  c.dest.SetFloat(Checked(F(x), x));
}

// Plain functions of one fixed signature, for use as Unary's template argument.
long double Sin(long double x) { return std::sin(x); }
long double Cos(long double x) { return std::cos(x); }
long double Tan(long double x) { return std::tan(x); }
long double ArcSin(long double x) { return std::asin(x); }
long double ArcCos(long double x) { return std::acos(x); }
long double ArcTan(long double x) { return std::atan(x); }
long double Fabs(long double x) { return std::fabs(x); }

void FnArcTan2(TSysCall& c) {
  long double y = c.Float(0), x = c.Float(1);
  // Checked gets both operands, so a NaN in either one is passed on without raising.
  c.dest.SetFloat(Checked(std::atan2(y, x), y, x));
}
void FnHypot(TSysCall& c) {
  long double x = c.Float(0), y = c.Float(1);
  c.dest.SetFloat(Checked(std::hypot(x, y), x, y));
}

// The absolute value of the smallest integer is itself, as the processor gives it.
void FnAbs(TSysCall& c) {
  int32_t i = c.Int(0);
  // Negation happens in unsigned arithmetic, where wrap-around is defined: -2147483648 gives
  // 0x80000000, which converts back to -2147483648, and -5 gives 5.
  c.dest.SetInt(i < 0 ? int32_t(0u - uint32_t(i)) : i);
}
void FnMin(TSysCall& c) { c.dest.SetInt(std::min(c.Int(0), c.Int(1))); }
void FnMax(TSysCall& c) { c.dest.SetInt(std::max(c.Int(0), c.Int(1))); }
void FnFmin(TSysCall& c) {
  long double x = c.Float(0), y = c.Float(1);
  // With a NaN operand the comparison is false and the second operand wins: Fmin(NaN, 1) is 1 but
  // Fmin(1, NaN) is NaN. Fmax behaves the same way.
  c.dest.SetFloat(x < y ? x : y);
}
void FnFmax(TSysCall& c) {
  long double x = c.Float(0), y = c.Float(1);
  c.dest.SetFloat(x > y ? x : y);
}

}  // namespace

void RegisterMathFuncs(TSysFuncMan& m) {
  m.Register(20, {"Not", PT_BOOL, FnNot});
  // Random draws from the manager's generator, so every call advances the seed held by
  // TSysFuncMan.
  m.Register(26, {"Random", PT_INT, FnRandom});
  m.Register(37, {"Int", PT_INT, FnInt});
  m.Register(38, {"Float", PT_FLOAT, FnFloat});
  m.Register(39, {"Sin", PT_FLOAT, Unary<Sin>});
  m.Register(40, {"Cos", PT_FLOAT, Unary<Cos>});
  m.Register(41, {"Tan", PT_FLOAT, Unary<Tan>});
  m.Register(42, {"ArcSin", PT_FLOAT, Unary<ArcSin>});
  m.Register(43, {"ArcCos", PT_FLOAT, Unary<ArcCos>});
  m.Register(44, {"ArcTan", PT_FLOAT, Unary<ArcTan>});
  m.Register(45, {"ArcTan2", PT_FLOAT, FnArcTan2});
  m.Register(46, {"Hypot", PT_FLOAT, FnHypot});
  // Abs, Min and Max work on integers, so their arguments are converted by AsInt first; Fabs, Fmin
  // and Fmax keep reals.
  m.Register(48, {"Abs", PT_INT, FnAbs});
  m.Register(49, {"Fabs", PT_FLOAT, Unary<Fabs>});
  m.Register(126, {"Min", PT_INT, FnMin});
  m.Register(127, {"Max", PT_INT, FnMax});
  m.Register(128, {"Fmin", PT_FLOAT, FnFmin});
  m.Register(129, {"Fmax", PT_FLOAT, FnFmax});
}

}  // namespace mira
