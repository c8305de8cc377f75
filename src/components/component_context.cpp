#include "components/component_context.h"

#include "expr/mira_parser.h"
#include "expr/sys_func_man.h"

namespace mira {

namespace {

TSysFuncMan* g_sys_funcs = nullptr;

}  // namespace

void SetComponentSysFuncs(TSysFuncMan* man) { g_sys_funcs = man; }
TSysFuncMan* ComponentSysFuncs() { return g_sys_funcs; }

int32_t EvaluateInt(TMiraParser& expr) {
  if (!g_sys_funcs) return 0;
  expr.Evaluate(*g_sys_funcs);
  const TCustomParam* r = expr.Result();
  return r ? r->AsInt() : 0;
}

void SetSelectionResult(const std::string& name, int32_t index) {
  if (!g_sys_funcs) return;
  g_sys_funcs->Vars().sel_str = name;
  g_sys_funcs->Vars().sel_index = index;
}

}  // namespace mira
