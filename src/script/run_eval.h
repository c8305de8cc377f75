// Evaluating a command's expressions while it runs.
#pragma once
#include <string>

#include "expr/param.h"
#include "script/call_man.h"
#include "script/stored_expr.h"

namespace mira {

// The value the expression leaves, or nullptr when there is none (no expression, or one that
// ended at an error or assigned no result).
TCustomParam* Evaluate(TCallMan& calls, const TExpr& e);
// True only for a value that is true.
inline bool IsTrue(TCallMan& calls, const TExpr& e) {
  TCustomParam* v = Evaluate(calls, e);
  return v && v->AsBool();
}
inline int32_t IntOr(TCallMan& calls, const TExpr& e, int32_t fallback) {
  TCustomParam* v = Evaluate(calls, e);
  return v ? v->AsInt() : fallback;
}
inline std::string StrOr(TCallMan& calls, const TExpr& e, const std::string& fallback) {
  TCustomParam* v = Evaluate(calls, e);
  return v ? v->AsString() : fallback;
}

}  // namespace mira
