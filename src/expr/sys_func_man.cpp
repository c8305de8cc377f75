/*
 * Holds the system function table and the accessors each function uses on its operands. The
 * constructor runs every family's Register function to fill the table. Call and ResultKind look a
 * number up through Entry, wrap the destination and operands in a TSysCall and run the entry.
 * Variable arguments resolve through VarArg and then Whole, which follows a system value to the
 * variable it stands for.
 */
#include "expr/sys_func_man.h"

#include "common/cp932.h"
#include "common/error.h"
#include "data/file_manager.h"
#include "expr/param_collection.h"
#include "expr/param_system.h"

namespace mira {

const TCustomParam& TSysCall::Arg(int32_t i) const {
  if (i < 0 || i >= Argc()) throw EMiraError("不正な式");
  return *args[size_t(i)];
}

TParamVar* TSysCall::VarArg(int32_t i) const {
  if (i < 0 || i >= Argc()) return nullptr;
  TParamVar* r = args[size_t(i)]->AsRef();
  // A reference that is not bound counts as no variable, so the callers raise or return nullptr
  // for it.
  return (r && r->Bound()) ? r : nullptr;
}

TCustomParam* TSysCall::Whole(int32_t i) const {
  TParamVar* r = VarArg(i);
  if (!r) return nullptr;
  TCustomParam* v = r->Bound();
  // "@Temp" and "@Result" act on the variable they stand for (none: no variable at all); the
  // other system values are read as they are and ignore writes.
  if (auto* s = dynamic_cast<TParamSystem*>(v)) {
    if (TCustomParam* t = s->Target()) return t;
    return s->Kind() == PT_NONE ? nullptr : v;
  }
  return v;
}

TCustomParam& TSysCall::WholeOr(int32_t i, const char* fname) const {
  TCustomParam* v = Whole(i);
  if (!v) throw EMiraError(Format("%s:変数が見つかりません", fname));
  return *v;
}

TSysFuncMan::TSysFuncMan(TParamCollection& vars) : vars_(vars), files_(&VrFileManager()) {
  RegisterTextFuncs(*this);
  RegisterArrayFuncs(*this);
  RegisterMathFuncs(*this);
  RegisterDateFuncs(*this);
  RegisterVarFuncs(*this);
  RegisterFileFuncs(*this);
}

void TSysFuncMan::Register(int32_t no, const TSysFuncEntry& entry) {
  // Numbers outside the table are dropped without an error, and a second registration of a number
  // replaces the first.
  if (no >= 0 && no < kSysFuncCount) table_[size_t(no)] = entry;
}

const TSysFuncEntry* TSysFuncMan::Entry(int32_t no) const {
  if (no < 0 || no >= kSysFuncCount || !table_[size_t(no)].fn) return nullptr;
  return &table_[size_t(no)];
}

uint8_t TSysFuncMan::ResultKind(int32_t no, const TOperandList& args) {
  const TSysFuncEntry* e = Entry(no);
  if (!e) throw EMiraError("内部エラー");
  if (!e->kind_fn) return e->result_kind;
  // kind_fn gets a throwaway integer as its destination, so it can inspect the operands while its
  // writes go nowhere.
  TParamInt probe;
  TSysCall call{*this, vars_, probe, args};
  return e->kind_fn(call);
}

void TSysFuncMan::Call(TCustomParam& dest, int32_t no, const TOperandList& args) {
  const TSysFuncEntry* e = Entry(no);
  if (!e) throw EMiraError("内部エラー");
  TSysCall call{*this, vars_, dest, args};
  e->fn(call);
}

int32_t TSysFuncMan::Random(int32_t n) {
  // Example: with n = 10 the product n * state is below 10 * 2^32, so the shift gives 0..9; n = 0
  // always gives 0.
  rand_seed_ = rand_seed_ * 134775813u + 1u;
  return int32_t((uint64_t(uint32_t(n)) * rand_seed_) >> 32);
}

}  // namespace mira
