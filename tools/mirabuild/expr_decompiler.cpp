#include "expr_decompiler.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "build_error.h"
#include "common/cp932.h"
#include "data/encodings.h"
#include "data/stream.h"
#include "expr/operators.h"
#include "expr/param_var.h"
#include "expr_compiler.h"
#include "lexer.h"
#include "names.h"

namespace mira::build {
namespace {

// prec is the binding level of the text's outermost operator, on the compiler's scale. element
// marks text from an element operation, which may still be the target of a write-through.
struct Rendered {
  std::string text;
  int prec = 6;  // 0 loosest .. 6 atom
  bool element = false;
};

// The levels mirror the compiler's binary table. Word spellings such as 'and' are never produced.
const char* OperatorText(uint8_t code, int& prec) {
  switch (code) {
    case OP_OR: prec = 0; return "|";
    case OP_XOR: prec = 0; return "^";
    case OP_AND: prec = 1; return "&";
    case OP_EQ: prec = 2; return "==";
    case OP_NE: prec = 2; return "!=";
    case OP_LT: prec = 2; return "<";
    case OP_GT: prec = 2; return ">";
    case OP_LE: prec = 2; return "<=";
    case OP_GE: prec = 2; return ">=";
    case OP_SHL: prec = 3; return "<<";
    case OP_SHR: prec = 3; return ">>";
    case OP_ADD: prec = 4; return "+";
    case OP_SUB: prec = 4; return "-";
    case OP_CONCAT: prec = 4; return "~";
    case OP_MUL: prec = 5; return "*";
    case OP_DIV: prec = 5; return "/";
    case OP_MOD: prec = 5; return "%";
    default: return nullptr;
  }
}

bool IsKeyword(std::string_view n) {
  for (const char* k : {"and", "or", "xor", "mod", "not", "true", "false"})
    if (SameText(n, k)) return true;
  return false;
}

// '____arg' is excluded because it is the result slot, and '____' alone does not count.
bool IsTemp(const std::string& n) { return n.size() > 4 && n.compare(0, 4, "____") == 0 && n != "____arg"; }

// A variable name that infix can write, or "".
std::string InfixName(const std::string& cp932) {
  // Names that would read back as keywords, named constants or unknown system values are refused,
  // since the compiler would parse them differently.
  std::string t = NameToText(cp932);
  if (t.empty() || IsKeyword(t) || NamedConstant(t) >= 0) return {};
  if (t[0] == '@' && !IsSystemValueName(t)) return {};
  return t;
}

std::optional<std::string> Decompile(const TMiraParser& p) {
  // uses counts the reference operands per name over the whole list. A temporary is inlined only
  // where it is read exactly once.
  std::map<std::string, int> uses;
  for (size_t i = 0; i < p.Count(); ++i)
    for (const auto& o : p.Ope(i).operands)
      if (const std::string* n = RefName(*o)) ++uses[*n];
  std::map<std::string, Rendered> temps;
  std::vector<std::string> statements;
  for (size_t i = 0; i < p.Count(); ++i) {
    const TOpeData& op = p.Ope(i);
    std::vector<Rendered> args;
    for (const auto& o : op.operands) {
      const std::string* n = RefName(*o);
      if (!n) {
        std::string c = ConstantText(*o);
        // Constants that only the raw form can spell (references, real(...) and bool(...)) rule
        // out infix, as does an empty text.
        if (c.empty() || c[0] == '&' || c.compare(0, 5, "real(") == 0 || c.compare(0, 5, "bool(") == 0) return {};
        args.push_back({c, 6, false});
        continue;
      }
      // Reading a pending temporary inlines its text and removes it, so a second read of it falls
      // through to the IsTemp rejection.
      auto t = temps.find(*n);
      if (t != temps.end()) {
        args.push_back(t->second);
        temps.erase(t);
        continue;
      }
      if (IsTemp(*n)) return {};
      std::string name = InfixName(*n);
      if (name.empty()) return {};
      args.push_back({name, 6, false});
    }
    Rendered r;
    int prec = 0;
    if (const char* sym = OperatorText(op.code, prec)) {
      if (args.size() != 2) return {};
      // The left side is parenthesized only when its operator binds more loosely, and the right
      // side also when it binds equally. With 'x - y' on the left and 'z' on the right, SUB gives
      // 'x - y - z'; with them swapped it gives 'z - (x - y)'.
      std::string a = args[0].prec < prec ? "(" + args[0].text + ")" : args[0].text;
      std::string b = args[1].prec <= prec ? "(" + args[1].text + ")" : args[1].text;
      r = {a + " " + sym + " " + b, prec, false};
    } else if (op.code == OP_ELEMENT) {
      const std::string* base = op.operands.empty() ? nullptr : RefName(*op.operands[0]);
      // The array must be a named variable, not a temporary, and at least one index is required.
      if (!base || args.size() < 2 || temps.count(*base) || IsTemp(*base)) return {};
      std::string t = args[0].text + "[";
      for (size_t k = 1; k < args.size(); ++k) t += (k > 1 ? ", " : "") + args[k].text;
      r = {t + "]", 6, true};
    } else if (op.code == OP_FUNC) {
      const char* fname = SystemFunctionName(op.func);
      if (!fname) return {};
      std::string t = std::string(fname) + "(";
      for (size_t k = 0; k < args.size(); ++k) t += (k ? ", " : "") + args[k].text;
      r = {t + ")", 6, false};
    } else if (op.code == OP_ASSIGN) {
      if (args.size() != 1) return {};
      // An assign passes its operand's text through, now as a plain value.
      r = args[0];
      r.element = false;
    } else {
      return {};
    }
    const std::string& dest = op.dest;
    bool last = i + 1 == p.Count();
    auto existing = temps.find(dest);
    // A write to a pending temporary must be an assign through an unread element reference, which
    // prints as 'a[i] = value'.
    if (existing != temps.end()) {
      // Only an element reference is written through.
      if (!existing->second.element || op.code != OP_ASSIGN || uses[dest] != 0) return {};
      statements.push_back(existing->second.text + " = " + r.text);
      temps.erase(existing);
    } else if (dest == "____arg" && op.code == OP_ASSIGN && last) {
      statements.push_back(r.text);
    } else if (IsTemp(dest)) {
      // A temporary is rejected if it is assigned directly or read more than once.
      if (op.code == OP_ASSIGN || uses[dest] > 1) return {};
      if (uses[dest] == 0 && op.code != OP_ELEMENT)
        statements.push_back(r.text);  // a call made for its effect
      else
        temps[dest] = r;  // used once later, or an element written through later
    } else {
      std::string name = InfixName(dest);
      if (name.empty() || op.code == OP_ELEMENT) return {};
      statements.push_back(name + " = " + r.text);
    }
  }
  // A temporary still pending at the end was never read, so the list is refused.
  if (statements.empty() || !temps.empty()) return {};
  std::string out;
  for (const std::string& s : statements) out += (out.empty() ? "" : "; ") + s;
  return out;
}

}  // namespace

// The const_cast lets AsRef be called on a const param. The returned pointer refers into v.
const std::string* RefName(const TCustomParam& v) {
  if (const TParamVar* r = const_cast<TCustomParam&>(v).AsRef()) return &r->VarName();
  return nullptr;
}

// References print as '&"name"', the spelling RawOperand reads back.
std::string ConstantText(const TCustomParam& v) {
  if (const std::string* n = RefName(v)) return "&" + QuoteCp932(*n);
  char buf[64];
  switch (v.Kind()) {
    case PT_INT: return std::to_string(v.AsInt());
    case PT_FLOAT: {
      long double x = v.AsFloat();
      // Infinities and NaNs have no digits, so their stored bytes are printed as real("...") hex.
      if (std::isfinite(x)) return RealText(x);
      TMemoryStream m;
      StreamWriteExtended(m, x);
      std::string hex;
      for (int64_t k = 0; k < m.GetSize(); ++k) {
        std::snprintf(buf, sizeof buf, "%02X", m.Memory()[k]);
        hex += buf;
      }
      return "real(\"" + hex + "\")";
    }
    case PT_BOOL: {
      uint8_t b = v.AsBoolByte();
      if (b <= 1) return b ? "true" : "false";
      return "bool(" + std::to_string(b) + ")";
    }
    case PT_STR: return QuoteCp932(v.AsString());
    default: return {};
  }
}

// Tries 1 to 21 significant digits and keeps the first text that reads back equal; for example
// 0.1L gives '0.1'. If none matches, the 21-digit text stays.
std::string RealText(long double x) {
  // The fewest digits that read back as the same 80-bit value.
  char buf[64];
  for (int digits = 1; digits <= 21; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*Lg", digits, x);
    if (std::strtold(buf, nullptr) == x) break;
  }
  std::string t = buf;
  long double mag = x < 0 ? -x : x;
  // For example, 1e6 first prints as '1e+06'. One decimal, '1000000.0', already reads back, and
  // trimming stops at the zero right after the point.
  if (t.find('e') != std::string::npos && mag >= 1e-5L && mag < 1e15L) {
    // Plain digits read better than an exponent in this range.
    for (int decimals = 1; decimals <= 25; ++decimals) {
      std::snprintf(buf, sizeof buf, "%.*Lf", decimals, x);
      if (std::strtold(buf, nullptr) == x) {
        t = buf;
        while (t.size() > 2 && t.back() == '0' && t[t.size() - 2] != '.') t.pop_back();
        break;
      }
    }
  }
  // A finite value with neither '.' nor 'e' gets '.0' so it reads back as a real; for example, 3
  // prints as '3.0'.
  if (std::isfinite(x) && t.find_first_of(".e") == std::string::npos) t += ".0";
  return t;
}

std::string StoredBytes(const TMiraParser& p) {
  TMemoryStream m;
  p.SaveToStream(m);
  return std::string(reinterpret_cast<const char*>(m.Memory()), size_t(m.GetSize()));
}

std::optional<std::string> ToInfix(const TMiraParser& p) {
  std::optional<std::string> text = Decompile(p);
  if (!text) return {};
  try {
    TTokens t = Tokenize(*text);
    // Only text that compiles to the exact same stored bytes is accepted. A compile error also
    // means the raw form is used.
    if (StoredBytes(*CompileExpression(t)) != StoredBytes(p)) return {};
  } catch (const EBuildError&) {
    return {};
  }
  return text;
}

// Writes the form that CompileRaw reads: code, quoted destination, 'fN' for OP_FUNC, '<-', then
// the operands.
std::string ToRaw(const TMiraParser& p) {
  std::string out = "{";
  for (size_t i = 0; i < p.Count(); ++i) {
    const TOpeData& op = p.Ope(i);
    out += (i ? "; " : "") + std::to_string(op.code) + " " + QuoteCp932(op.dest);
    if (op.code == OP_FUNC) out += " f" + std::to_string(op.func);
    out += " <-";
    for (size_t k = 0; k < op.operands.size(); ++k) out += (k ? ", " : " ") + ConstantText(*op.operands[k]);
  }
  return out + "}";
}

std::string ToText(const TMiraParser& p) {
  if (std::optional<std::string> infix = ToInfix(p)) return *infix;
  return ToRaw(p);
}

}  // namespace mira::build
