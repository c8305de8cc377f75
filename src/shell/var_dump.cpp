/*
 * Dumps a variable collection as text, one JSON object per line. DumpVariables keeps only items
 * that have a value and are neither system values nor temporaries, sorts them by name, and hands
 * each to Line. Line writes a reference as its target's name and any other value as its kind,
 * dimensions and elements. A kind outside the four named ones prints as "none" with an empty
 * values list. Every name and string goes from CP932 to UTF-8 before JSON quoting.
 */
#include "shell/var_dump.h"

#include <algorithm>
#include <vector>

#include "common/cp932.h"
#include "common/json_string.h"
#include "expr/param.h"
#include "expr/param_collection.h"
#include "expr/param_var.h"

namespace mira {

namespace {

void AppendJsonText(std::string& out, const std::string& cp932) { out += JsonString(Cp932ToUtf8(cp932)); }

// Returns null for any other kind, and Line uses that to write "none".
const char* KindName(uint8_t kind) {
  switch (kind) {
    case PT_INT: return "int";
    case PT_FLOAT: return "float";
    case PT_BOOL: return "bool";
    case PT_STR: return "str";
  }
  return nullptr;
}

void Values(std::string& out, TCustomParam& v, uint8_t kind) {
  out += '[';
  int32_t n = v.Count();
  for (int32_t i = 0; i < n; ++i) {
    if (i) out += ", ";
    switch (kind) {
      case PT_INT: out += std::to_string(v.GetIntAt(i)); break;
      case PT_BOOL: out += v.GetBoolAt(i) ? "true" : "false"; break;
      // PT_FLOAT also lands here, so a real is written as the quoted text GetStrAt gives, not as a
      // JSON number.
      default: AppendJsonText(out, v.GetStrAt(i)); break;
    }
  }
  out += ']';
}

void Line(std::string& out, const TParamCollectionItem& item) {
  TCustomParam* v = item.Value();
  out += "{\"name\": ";
  AppendJsonText(out, item.Name());
  // References are checked before the kind, and they always get empty dims.
  if (TParamVar* ref = v->AsRef()) {
    out += ", \"kind\": \"ref\", \"dims\": [], \"values\": [";
    AppendJsonText(out, ref->VarName());
    out += "]}\n";
    return;
  }
  uint8_t kind = v->Kind();
  const char* name = KindName(kind);
  out += ", \"kind\": \"";
  out += name ? name : "none";
  out += "\", \"dims\": [";
  const TDims& dims = v->Dims();
  // The dimensions joined by commas, e.g. sizes 3 and 4 give [3, 4].
  for (size_t i = 0; i < dims.size(); ++i) out += (i ? ", " : "") + std::to_string(dims[i]);
  out += "], \"values\": ";
  if (name) {
    Values(out, *v, kind);
  } else {
    out += "[]";
  }
  out += "}\n";
}

}  // namespace

std::string DumpVariables(const TParamCollection& vars) {
  std::vector<const TParamCollectionItem*> items;
  for (int32_t i = 0; i < vars.Count(); ++i) {
    const TParamCollectionItem* item = vars.Item(i);
    if (item && item->Value() && !item->IsSystem() && !item->IsTemp()) items.push_back(item);
  }
  // std::string comparison orders by unsigned byte value. The stable sort keeps items with equal
  // names in collection order.
  std::stable_sort(items.begin(), items.end(),
                   [](const auto* a, const auto* b) { return a->Name() < b->Name(); });
  std::string out;
  for (const TParamCollectionItem* item : items) Line(out, *item);
  return out;
}

}  // namespace mira
