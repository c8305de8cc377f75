// Functions about variables themselves: existence, kind, and what "@Temp" stands for.
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"

namespace mira {

namespace {

void FnVarExists(TSysCall& c) { c.dest.SetBool(c.vars.Find(c.Str(0)) != nullptr); }

void FnAssignTemp(TSysCall& c) {
  std::string name = c.Str(0);
  bool found = c.vars.Find(name) != nullptr;
  if (found) c.vars.temp_name = name;
  c.dest.SetBool(found);
}

void FnGetVarType(TSysCall& c) { c.dest.SetInt(c.Arg(0).ValueKind()); }

}  // namespace

void RegisterVarFuncs(TSysFuncMan& m) {
  m.Register(50, {"VarExists", PT_BOOL, FnVarExists});
  m.Register(84, {"AssignTemp", PT_BOOL, FnAssignTemp});
  m.Register(130, {"GetVarType", PT_INT, FnGetVarType});
}

}  // namespace mira
