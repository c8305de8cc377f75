// The numbered operations of compiled expressions. The destination's kind decides arithmetic;
// operand a's kind decides comparisons; operand b's kind never decides anything.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "expr/param.h"

namespace mira {

enum : uint8_t {
  OP_ASSIGN = 1, OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD, OP_OR, OP_AND, OP_XOR,
  OP_ELEMENT = 10, OP_FUNC = 11, OP_EQ = 12, OP_GT, OP_LT, OP_GE, OP_LE, OP_SHL = 17, OP_SHR = 18,
  OP_CONCAT = 19, OP_NE = 20
};

// Raised for integer division or modulo by zero (and their one overflowing case) and for real
// division by zero; it ends the expression like every other error.
class EArithmeticError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Strings reused across operations so that string work does not allocate in the steady state.
struct TOpScratch {
  std::string a, b;
};

// Operand count an operation needs (element references and functions check their own).
inline int32_t OperandsNeeded(uint8_t code) {
  switch (code) {
    case OP_ASSIGN:
    case OP_ELEMENT: return 1;
    case OP_FUNC: return 0;
    default: return 2;
  }
}

// Kind of a newly created temporary for codes other than 10 and 11 (those are decided by the
// evaluator); PT_NONE with ok = false for an unknown code.
inline uint8_t TempKind(uint8_t code, const TCustomParam& a, bool& ok) {
  ok = true;
  switch (code) {
    case OP_ASSIGN: return a.ValueKind();
    case OP_ADD: {
      uint8_t ak = a.ValueKind();
      return (ak == PT_STR || ak == PT_FLOAT) ? ak : uint8_t{PT_INT};
    }
    case OP_SUB:
    case OP_MUL:
    case OP_DIV: return a.ValueKind() == PT_FLOAT ? PT_FLOAT : PT_INT;
    case OP_MOD:
    case OP_OR:
    case OP_AND:
    case OP_XOR:
    case OP_SHL:
    case OP_SHR: return PT_INT;
    case OP_ELEMENT: return PT_NONE;
    case OP_EQ:
    case OP_GT:
    case OP_LT:
    case OP_GE:
    case OP_LE:
    case OP_NE: return PT_BOOL;
    case OP_CONCAT: return PT_STR;
    default: ok = false; return PT_NONE;
  }
}


// Codes 1..9, 12..20 except 10 and 11. Raises EArithmeticError or the value errors.
void ApplyOperator(uint8_t code, TCustomParam& dest, const TCustomParam& a, const TCustomParam* b,
                   TOpScratch& scratch);

// Codes 12..16 and 20 by the comparison rule.
bool Compare(uint8_t code, const TCustomParam& a, const TCustomParam& b, TOpScratch& scratch);

}  // namespace mira
