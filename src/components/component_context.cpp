/*
 * Holds the system functions and the message-text source in file-local globals that components
 * read; each accessor yields 0, does nothing or returns false while its global is unset.
 */
#include "components/component_context.h"

#include "expr/mira_parser.h"
#include "expr/sys_func_man.h"

namespace mira {

namespace {

TSysFuncMan* g_sys_funcs = nullptr;
TMessageTextSource g_message_text;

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

void SetMessageTextSource(TMessageTextSource source) { g_message_text = std::move(source); }

bool FindMessageText(const std::string& page, int32_t command, std::string& text) {
  // An empty std::function converts to false, so the source is never called before one has been
  // set.
  return g_message_text && g_message_text(page, command, text);
}

}  // namespace mira
