/*
 * Carries out one numbered operation on expression values. ApplyOperator chooses by code and by
 * the destination's value kind, and sends the work to IntArith for wrap-around 32-bit math,
 * RealArith for long double math, Compare for the six comparisons, or Concat for joining strings.
 * All text work goes through the caller's TOpScratch buffers, and errors leave as exceptions.
 */
#include "expr/operators.h"

#include <climits>

#include "common/error.h"

namespace mira {

namespace {

template <typename T>
bool Ordered(uint8_t code, const T& x, const T& y) {
  switch (code) {
    case OP_EQ: return x == y;
    case OP_GT: return x > y;
    case OP_LT: return x < y;
    case OP_GE: return x >= y;
    case OP_LE: return x <= y;
    // Any code not listed above is treated as not-equal.
    default: return x != y;  // OP_NE
  }
}

int32_t IntArith(uint8_t code, int32_t x, int32_t y) {
  // Working in unsigned gives defined wrap-around: INT32_MAX + 1 gives INT32_MIN.
  uint32_t ux = uint32_t(x), uy = uint32_t(y);
  switch (code) {
    case OP_ADD: return int32_t(ux + uy);
    case OP_SUB: return int32_t(ux - uy);
    case OP_MUL: return int32_t(ux * uy);
    case OP_DIV:
    case OP_MOD:
      if (y == 0) throw EArithmeticError("0で割りました");
      // The one quotient that does not fit traps on the processor; report it the same way.
      if (x == INT32_MIN && y == -1) throw EArithmeticError("整数のオーバーフロー");
      // C++ truncates toward zero: -7 / 2 is -3 and -7 % 2 is -1.
      return code == OP_DIV ? x / y : x % y;
    case OP_OR: return int32_t(ux | uy);
    case OP_AND: return int32_t(ux & uy);
    case OP_XOR: return int32_t(ux ^ uy);
    // Only the low five bits of the count are used, so a shift by 33 acts as a shift by 1; OP_SHR
    // is logical, so -8 >> 1 gives 0x7FFFFFFC.
    case OP_SHL: return int32_t(ux << (uy & 31));
    default: return int32_t(ux >> (uy & 31));  // OP_SHR
  }
}

long double RealArith(uint8_t code, long double x, long double y) {
  switch (code) {
    case OP_ADD: return x + y;
    case OP_SUB: return x - y;
    case OP_MUL: return x * y;
    default:
      // Both +0 and -0 compare equal to 0 here.
      if (y == 0) throw EArithmeticError("0で割りました");
      return x / y;
  }
}

void Concat(TCustomParam& dest, const TCustomParam& a, const TCustomParam& b, TOpScratch& scratch) {
  // Both operands are joined into one buffer before the destination is set once.
  scratch.a.clear();
  a.AppendString(scratch.a);
  b.AppendString(scratch.a);
  dest.SetString(scratch.a);
}

}  // namespace

bool Compare(uint8_t code, const TCustomParam& a, const TCustomParam& b, TOpScratch& scratch) {
  switch (a.ValueKind()) {
    case PT_STR: {
      scratch.a.clear();
      scratch.b.clear();
      a.AppendString(scratch.a);
      b.AppendString(scratch.b);
      // Byte-wise (ordinal) order: std::string compares as unsigned char.
      return Ordered(code, scratch.a.compare(scratch.b), 0);
    }
    case PT_FLOAT: return Ordered(code, a.AsFloat(), b.AsFloat());
    case PT_BOOL: return Ordered(code, a.AsBoolByte(), b.AsBoolByte());
    // PT_INT and every other value kind compare as integers.
    default: return Ordered(code, a.AsInt(), b.AsInt());
  }
}

void ApplyOperator(uint8_t code, TCustomParam& dest, const TCustomParam& a, const TCustomParam* b,
                   TOpScratch& scratch) {
  uint8_t dk = dest.ValueKind();
  switch (code) {
    case OP_ASSIGN:
      switch (dk) {
        case PT_INT:
          // A system integer receives the text itself rather than this code's integer conversion.
          if (a.ValueKind() == PT_STR && dest.IsSystem()) {
            scratch.a.clear();
            a.AppendString(scratch.a);
            dest.SetString(scratch.a);  // parsed there; invalid text is ignored
          } else {
            dest.SetInt(a.AsInt());
          }
          break;
        case PT_FLOAT: dest.SetFloat(a.AsFloat()); break;
        case PT_BOOL: dest.SetBool(a.AsBool()); break;
        case PT_STR:
          scratch.a.clear();
          a.AppendString(scratch.a);
          dest.SetString(scratch.a);
          break;
        default: break;  // a reference bound to nothing: nowhere to store
      }
      return;
    case OP_ADD:
      if (dk == PT_STR) return Concat(dest, a, *b, scratch);
      [[fallthrough]];
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
      // OP_DIV with an integer destination truncates: 7 / 2 gives 3, even for real operands.
      if (dk == PT_FLOAT) return dest.SetFloat(RealArith(code, a.AsFloat(), b->AsFloat()));
      return dest.SetInt(IntArith(code, a.AsInt(), b->AsInt()));
    case OP_MOD:
    case OP_OR:
    case OP_AND:
    case OP_XOR:
    case OP_SHL:
    case OP_SHR: return dest.SetInt(IntArith(code, a.AsInt(), b->AsInt()));
    case OP_EQ:
    case OP_GT:
    case OP_LT:
    case OP_GE:
    case OP_LE:
    case OP_NE: return dest.SetBool(Compare(code, a, *b, scratch));
    case OP_CONCAT: return Concat(dest, a, *b, scratch);
    // Codes 10 and 11 land here too, since ApplyOperator does not handle them.
    default: throw EMiraError("不正な式");
  }
}

}  // namespace mira
