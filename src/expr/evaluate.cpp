// Evaluation of compiled expressions.
//
// Two ways through, with the same outcome. When the store holds no "____" variable at the start
// (the normal case) the expression knows without looking that each of its temporaries is created
// by the first operation writing it, and that a temporary read before then does not exist. When
// some other "____" variable is alive (an expression evaluated from inside another, or a script
// that named a variable so), every temporary is looked up in the store as it is needed.
//
// Temporaries are linked into the store while the expression runs, so that system functions
// (and the "@" values that look names up) see them as variables. An expression with neither
// cannot observe the difference, and on the first way through its temporaries stay unlinked.
//
// Operands bound to a whole variable are read through that variable's value directly; bindings
// last for one operation only, and cached look-ups are re-used while the store's generation says
// a fresh look-up would give the same answer.
#include <exception>

#include "common/cp932.h"
#include "common/error.h"
#include "expr/conversions.h"
#include "expr/mira_parser.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"

namespace mira {

namespace {

[[noreturn]] void BadExpression() { throw EMiraError("不正な式"); }

[[noreturn]] void MissingVariable(const std::string& name) {
  throw EMiraError(Format("\"%s\" 変数がありません", name.c_str()));
}

std::unique_ptr<TCustomParam> NewTempValue(uint8_t kind) {
  if (kind == PT_NONE) return std::make_unique<TParamVar>();
  auto v = NewParam(kind);
  if (!v) BadExpression();
  return v;
}

// A reused temporary starts as a fresh one would: a scalar holding the default. The kind is
// known, so the calls go straight to the class.
void ResetTempValue(TCustomParam& v, uint8_t kind) {
  switch (kind) {
    case PT_NONE: static_cast<TParamVar&>(v).Unbind(); break;
    case PT_INT: static_cast<TParamInt&>(v).SetInt(0); break;
    case PT_FLOAT: static_cast<TParamFloat&>(v).SetFloat(0); break;
    case PT_BOOL: static_cast<TParamFlag&>(v).SetBool(false); break;
    default: static_cast<TParamStr&>(v).SetString(""); break;
  }
}

}  // namespace

inline TParamCollectionItem* TMiraParser::BindRef(TOperandRef& ref, TParamCollection& vars, bool fast) {
  if (ref.temp_name) {
    if (fast) return ref.temp_slot >= 0 ? &slots_[size_t(ref.temp_slot)]->item : nullptr;
    return vars.Find(ref.var->VarName(), ref.bucket);
  }
  uint64_t gen = vars.Generation();
  if (ref.generation != gen) {
    ref.cached = vars.Find(ref.var->VarName(), ref.bucket);
    ref.generation = gen;
  }
  return ref.cached;
}

TParamCollectionItem* TMiraParser::CreateTemp(TOpeData& op, TParamCollection& vars, TSysFuncMan& sys, bool link) {
  uint8_t kind;
  if (op.code == OP_ELEMENT) {
    kind = PT_NONE;
  } else if (op.code == OP_FUNC) {
    kind = sys.ResultKind(op.func, op.operands);
  } else {
    bool ok = false;
    if (!op.a_) BadExpression();
    kind = TempKind(op.code, *op.a_, ok);
    if (!ok) BadExpression();
  }
  TempSlot& slot = *slots_[size_t(op.temp_slot_)];
  if (slot.kind == kind) {
    ResetTempValue(*slot.item.Value(), kind);
  } else {
    slot.item.SetOwnValue(NewTempValue(kind));
    slot.kind = kind;
  }
  slot.made_in_run = run_;
  if (link) {
    vars.AttachTemp(&slot.item);
    attached_.push_back(&slot.item);
  }
  return &slot.item;
}

inline TParamCollectionItem* TMiraParser::Destination(TOpeData& op, TParamCollection& vars, TSysFuncMan& sys, bool fast) {
  if (op.dest_temp_) {
    if (fast) return op.creates_slot_ ? CreateTemp(op, vars, sys, observed_) : &slots_[size_t(op.temp_slot_)]->item;
    if (TParamCollectionItem* p = vars.Find(op.dest, op.dest_bucket_)) return p;
    return CreateTemp(op, vars, sys, true);
  }
  uint64_t gen = vars.Generation();
  if (op.dest_generation_ != gen) {
    op.dest_cached_ = vars.Find(op.dest, op.dest_bucket_);
    op.dest_generation_ = gen;
  }
  if (!op.dest_cached_) MissingVariable(op.dest);
  return op.dest_cached_;
}

// "name[i,j]" and a line break, the start of both element-reference errors.
static std::string ElementText(const TParamVar& a, const TOperandList& operands) {
  std::string where = a.VarName() + "[";
  for (size_t k = 1; k < operands.size(); ++k) {
    if (k > 1) where += ",";
    AppendInt(where, operands[k]->AsInt());
  }
  return where + "]\r\n";
}

void TMiraParser::ElementReference(TOpeData& op, TCustomParam& dest) {
  TParamVar* a = op.operands[0]->AsRef();
  if (!a || !a->Bound()) BadExpression();
  TCustomParam& array = *a->Bound();
  size_t n = op.operands.size() - 1;
  if (int64_t(n) != array.DimCount()) throw EMiraError(ElementText(*a, op.operands) + "添え字が不正です");
  int64_t flat = 0;
  bool out_of_range = false;
  for (size_t k = 0; k < n && !out_of_range; ++k) {
    flat = flat * array.Dim(int32_t(k)) + op.operands[k + 1]->AsInt();
    // Past any possible element count the sum can only be wrong; stop before it overflows.
    out_of_range = flat > INT32_MAX || flat < -int64_t(INT32_MAX);
  }
  if (out_of_range || flat < 0 || flat >= array.Count())
    throw EMiraError(ElementText(*a, op.operands) + "要素数を超えています");
  TParamVar* d = dest.AsRef();
  if (!d) BadExpression();
  d->Bind(a->BoundItem(), int32_t(flat));
}

inline void TMiraParser::Execute(TOpeData& op, TCustomParam& dest, TSysFuncMan& sys) {
  size_t n = op.operands.size();
  if (int32_t(n) < OperandsNeeded(op.code)) BadExpression();
  switch (op.code) {
    case OP_ELEMENT: return ElementReference(op, dest);
    case OP_FUNC: return sys.Call(dest, op.func, op.operands);
    default: return ApplyOperator(op.code, dest, *op.a_, op.b_, scratch_);
  }
}

void TMiraParser::TakeResult(TParamCollection& vars) {
  TParamCollectionItem* p;
  if (vars.LiveTemps() == int32_t(attached_.size())) {
    // Only our own temporaries are alive: "____arg" is ours if it was created in this run.
    TempSlot& own = *slots_[size_t(ops_.back()->temp_slot_)];
    p = own.made_in_run == run_ ? &own.item : nullptr;
  } else {
    p = vars.Find("____arg");
  }
  if (!p) return;
  const TCustomParam& v = *p->Value();
  uint8_t kind = v.ValueKind();
  if (kind == PT_NONE || const_cast<TCustomParam&>(v).AsRef()) return;
  if (!result_ || result_->Kind() != kind) result_ = NewParam(kind);
  if (v.Kind() == kind)
    result_->Assign(v);
  else
    result_->CopyConverted(v);
  has_result_ = true;
}

// Operands hold no pointer into the store between operations: a variable may be gone by then.
inline void TMiraParser::UnbindOperands(TOpeData& op) {
  for (TOperandRef& ref : op.refs_) {
    if (ref.bound) {
      ref.var->Unbind();
      ref.bound = false;
    }
    if (ref.pos < 2) (ref.pos == 0 ? op.a_ : op.b_) = ref.var;
  }
}

void TMiraParser::Evaluate(TSysFuncMan& sys) {
  has_result_ = false;
  last_error_.clear();
  if (running_) {
    // The same expression inside itself would share (and free) its own temporaries.
    last_error_ = "不正な式";
    return;
  }
  if (!prepared_) Prepare();
  TParamCollection& vars = sys.Vars();
  running_ = true;
  ++run_;
  bool fast = vars.LiveTemps() == 0;
  TOpeData* current = nullptr;
  try {
    for (auto& p : ops_) {
      current = p.get();
      TOpeData& op = *current;
      for (TOperandRef& ref : op.refs_) {
        TParamCollectionItem* item = BindRef(ref, vars, fast);
        if (!item) MissingVariable(ref.var->VarName());
        if (ref.direct && !item->RefValue()) {
          // Operators read a and b only through a_ and b_: the value itself will do.
          (ref.pos == 0 ? op.a_ : op.b_) = item->Value();
          continue;
        }
        TParamVar& r = *ref.var;
        if (item->RefValue())
          r.Bind(item);
        else
          r.BindPlain(item, item->Value());
        ref.bound = true;
        if (ref.pos < 2) (ref.pos == 0 ? op.a_ : op.b_) = (r.Index() < 0 && r.Bound()) ? r.Bound() : &r;
      }
      Execute(op, *Destination(op, vars, sys, fast)->Value(), sys);
      UnbindOperands(op);
    }
  } catch (const std::exception& e) {
    last_error_ = e.what();
    if (current) UnbindOperands(*current);
  }
  if (ends_with_arg_) TakeResult(vars);
  for (auto it = attached_.rbegin(); it != attached_.rend(); ++it) vars.DetachTemp(*it);
  attached_.clear();
  running_ = false;
}

}  // namespace mira
