// What Calc, VarNew, VarDel, GameSave and GameLoad do.
#include "common/error.h"
#include "expr/param_collection.h"
#include "script/commands.h"
#include "script/run_eval.h"

namespace mira {

// The expression runs only for its effects; its result is discarded.
void TComCalc::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  Evaluate(calls, expr);
}

void TComVarNew::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  if (name.empty()) throw EMiraError("変数名がありません");
  TParamCollection& vars = calls.Vars();
  // The lookup is told whether the scope is VS_LOCAL; an unfound name is created with the
  // command's kind and scope.
  TParamCollectionItem* item = vars.FindExact(name, scope == VS_LOCAL);
  if (!item) {
    item = vars.NewVariable(name, kind, scope);
  } else if (item->Status()) {
    return;  // a status variable keeps its value
  }
  TCustomParam* v = Evaluate(calls, value);
  // An absent value expression leaves the variable as found or created.
  if (!v || !item) return;
  TCustomParam* target = item->Value();
  // The command's kind picks the conversion; a kind outside these four leaves the value untouched.
  switch (kind) {
    case PT_INT: target->SetInt(v->AsInt()); break;
    case PT_FLOAT: target->SetFloat(v->AsFloat()); break;
    case PT_BOOL: target->SetBool(v->AsBool()); break;
    case PT_STR: target->SetString(v->AsString()); break;
    default: break;
  }
}

void TComVarDel::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  calls.Vars().DeleteVariable(name);
}

// The command only gathers slot (default 0) and caption (default empty); the host's request_save
// hook does the saving, and without it nothing happens.
void TComGameSave::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  int32_t n = IntOr(calls, slot, 0);
  std::string c = StrOr(calls, caption, std::string());
  if (calls.Hooks().request_save) calls.Hooks().request_save(n, text, value, c);
}

void TComGameLoad::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  int32_t n = IntOr(calls, slot, 0);
  if (calls.Hooks().request_load) calls.Hooks().request_load(n);
}

}  // namespace mira
