#include "json.h"

#include <cmath>
#include <cstdio>

#include "common/cp932.h"
#include "expr/param.h"
#include "expr_decompiler.h"

namespace mira::build {

std::string JsonText(std::string_view cp932) { return JsonString(Cp932ToUtf8(cp932)); }

namespace {

std::string OperandJson(const TCustomParam& v) {
  // A reference operand is written as kind 0 with the variable's name; a constant gets its own
  // Kind() number.
  if (const std::string* name = RefName(v)) return "{\"kind\": 0, \"value\": " + JsonText(*name) + "}";
  std::string value;
  switch (v.Kind()) {
    case PT_INT: value = std::to_string(v.AsInt()); break;
    case PT_FLOAT: {
      long double x = v.AsFloat();
      // JSON has no non-finite numbers, so NaN and infinities are written as the strings "nan",
      // "inf" and "-inf".
      value = std::isfinite(x) ? RealText(x) : JsonString(std::isnan(x) ? "nan" : x > 0 ? "inf" : "-inf");
      break;
    }
    case PT_BOOL: {
      uint8_t b = v.AsBoolByte();
      // A bool byte other than 0 or 1 is written as its number, so a stored 7 shows as 7 instead
      // of true.
      value = b == 0 ? "false" : b == 1 ? "true" : std::to_string(b);
      break;
    }
    default: value = JsonText(v.AsString()); break;
  }
  return "{\"kind\": " + std::to_string(v.Kind()) + ", \"value\": " + value + "}";
}

}  // namespace

std::string JsonExpression(const TMiraParser* p) {
  std::string out = "{\"ops\": [";
  // A null parser gives {"ops": []}.
  if (p) {
    for (size_t i = 0; i < p->Count(); ++i) {
      const TOpeData& op = p->Ope(i);
      out += i ? ", " : "";
      out += "{\"code\": " + std::to_string(op.code) + ", \"dest\": " + JsonText(op.dest) +
             ", \"func\": " + std::to_string(op.func) + ", \"operands\": [";
      for (size_t k = 0; k < op.operands.size(); ++k) out += (k ? ", " : "") + OperandJson(*op.operands[k]);
      out += "]}";
    }
  }
  out += "]";
  if (p && p->Count() > 0)
    if (auto infix = ToInfix(*p)) out += ", \"infix\": " + JsonString(*infix);
  return out + "}";
}

}  // namespace mira::build
