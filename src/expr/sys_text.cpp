// Text functions. Positions are 1-based; the plain functions count bytes, the J variants count
// characters (a double-byte character is one) and never cut one in two.
#include <algorithm>
#include <cstdio>

#include "common/cp932.h"
#include "common/error.h"
#include "expr/conversions.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"
#include "expr/text_funcs.h"

namespace mira {

namespace {

// ---- number formatting --------------------------------------------------------------------

// "%" + fmt + "d" of the platform's formatter, with fmt limited to what that can mean for one
// integer (flags, width, precision); anything else is not a format and ends the expression.
std::string FormatInt(int32_t v, std::string_view fmt) {
  // Skips any run of flags first; they may repeat, as printf allows.
  size_t i = 0;
  while (i < fmt.size() && std::string_view("-+ 0").find(fmt[i]) != std::string_view::npos) ++i;
  auto number = [&](int& out) {
    out = 0;
    size_t start = i;
    while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
      out = out * 10 + (fmt[i] - '0');
      // Capping each number while its digits accumulate keeps out from overflowing. With width and
      // precision both at most 4096, the output fits in buf.
      if (out > 4096) throw EMiraError("不正な式");  // a width no text needs
      ++i;
    }
    return i > start;
  };
  int width = 0, precision = 0;
  number(width);
  if (i < fmt.size() && fmt[i] == '.') {
    ++i;
    number(precision);
  }
  // Examples: "05" becomes "%05d" and formats 42 as "00042"; "" becomes "%d"; "." becomes "%.d",
  // which prints nothing for 0; "x" and "5d" stop short of the end and raise.
  if (i != fmt.size()) throw EMiraError("不正な式");
  std::string format = "%" + std::string(fmt) + "d";
  char buf[8192];
  std::snprintf(buf, sizeof buf, format.c_str(), v);
  return buf;
}

void FnIntToStr(TSysCall& c) {
  if (c.Has(1))
    c.dest.SetString(FormatInt(c.Int(0), c.Str(1)));
  else
    c.dest.SetString(IntToText(c.Int(0)));
}

void FnIntToHex(TSysCall& c) {
  // Clamping the digit count keeps the padded text inside buf. The unsigned cast prints negative
  // numbers as their 32-bit pattern, so IntToHex(-1, 0) is "FFFFFFFF" and IntToHex(255, 4) is
  // "00FF".
  int32_t digits = std::clamp(c.Int(1), 0, 32);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%0*X", digits, uint32_t(c.Int(0)));
  c.dest.SetString(buf);
}

// ---- lengths, substrings, deletion, insertion ---------------------------------------------

void FnLength(TSysCall& c) { c.dest.SetInt(int32_t(c.Str(0).size())); }
void FnJLength(TSysCall& c) { c.dest.SetInt(int32_t(CharStarts(c.Str(0)).size() - 1)); }

// Count argument i, or "to the end" when it is absent.
int32_t CountArg(TSysCall& c, int32_t i) { return c.Has(i) ? c.Int(i) : INT32_MAX; }

void FnCopy(TSysCall& c) { c.dest.SetString(CopyBytes(c.Str(0), c.Int(1), CountArg(c, 2))); }
void FnJCopy(TSysCall& c) { c.dest.SetString(CopyChars(c.Str(0), c.Int(1), CountArg(c, 2))); }

// The string variable an in-place function changes.
TParamVar& StrVar(TSysCall& c, int32_t i, const char* fname) {
  TParamVar* v = c.VarArg(i);
  // A constant or unbound argument raises here, before anything is read or written.
  if (!v) throw EMiraError(Format("%s:変数が見つかりません", fname));
  return *v;
}

void FnDelete(TSysCall& c) {
  TParamVar& s = StrVar(c, 0, "Delete");
  // Reads the variable's current text and writes the result back to it; the destination is not
  // set.
  s.SetString(DeleteBytes(s.AsString(), c.Int(1), CountArg(c, 2)));
}
void FnJDelete(TSysCall& c) {
  TParamVar& s = StrVar(c, 0, "JDelete");
  s.SetString(DeleteChars(s.AsString(), c.Int(1), CountArg(c, 2)));
}
void FnInsert(TSysCall& c) {
  // The text to insert is argument 0 and the variable is argument 1, the reverse of Delete's
  // order.
  std::string sub = c.Str(0);
  TParamVar& s = StrVar(c, 1, "Insert");
  s.SetString(InsertBytes(sub, s.AsString(), c.Int(2)));
}
void FnJInsert(TSysCall& c) {
  std::string sub = c.Str(0);
  TParamVar& s = StrVar(c, 1, "JInsert");
  s.SetString(InsertChars(sub, s.AsString(), c.Int(2)));
}

// ---- comparison and search ----------------------------------------------------------------

void FnCompareStr(TSysCall& c) { c.dest.SetInt(CompareBytes(c.Str(0), c.Str(1))); }
void FnCompareText(TSysCall& c) { c.dest.SetInt(CompareText(c.Str(0), c.Str(1))); }
void FnPos(TSysCall& c) { c.dest.SetInt(PosBytes(c.Str(0), c.Str(1))); }
void FnJPos(TSysCall& c) { c.dest.SetInt(PosChars(c.Str(0), c.Str(1))); }

void FnTrim(TSysCall& c) { c.dest.SetString(TrimControls(c.Str(0))); }
void FnJTrim(TSysCall& c) { c.dest.SetString(TrimBlanks(c.Str(0))); }
void FnFixStr(TSysCall& c) { c.dest.SetString(FixLeadByte(c.Str(0))); }
void FnLowerCase(TSysCall& c) { c.dest.SetString(LowerCase(c.Str(0))); }
void FnUpperCase(TSysCall& c) { c.dest.SetString(UpperCase(c.Str(0))); }

// ---- file names ---------------------------------------------------------------------------

void FnExtractFilePath(TSysCall& c) {
  std::string s = c.Str(0);
  size_t p = LastDelimiter(s, '\\');
  // The path keeps its trailing backslash: "C:\a\b.txt" gives "C:\a\" here and "b.txt" from
  // ExtractFileName. With no backslash, the path is empty and the name is the whole text.
  c.dest.SetString(p == std::string::npos ? std::string() : s.substr(0, p + 1));
}
void FnExtractFileName(TSysCall& c) {
  std::string s = c.Str(0);
  size_t p = LastDelimiter(s, '\\');
  c.dest.SetString(p == std::string::npos ? s : s.substr(p + 1));
}
void FnExtractFileExt(TSysCall& c) {
  std::string s = c.Str(0);
  size_t p = ExtPos(s);
  c.dest.SetString(p == std::string::npos ? std::string() : s.substr(p));
}
void FnChangeFileExt(TSysCall& c) {
  std::string s = c.Str(0);
  size_t p = ExtPos(s);
  // With no extension, the new one is appended to the whole text.
  c.dest.SetString((p == std::string::npos ? s : s.substr(0, p)) + c.Str(1));
}

// Byte i (1-based) of s is a single-byte character (not the second byte of a pair).
bool SingleByteAt(std::string_view s, int32_t i) {
  // The range is checked first, so s[i - 1] is read only inside the text; an i of 0 or past the
  // end gives false.
  return i >= 1 && size_t(i) <= s.size() && !IsTrailByteAt(s, size_t(i - 1));
}

void FnIsPathDelimiter(TSysCall& c) {
  std::string s = c.Str(0);
  int32_t i = c.Int(1);
  c.dest.SetBool(SingleByteAt(s, i) && s[size_t(i - 1)] == '\\');
}
void FnAddBackSlash(TSysCall& c) {
  std::string s = c.Str(0);
  // For empty text SingleByteAt(s, 0) is false, so s.back() is never reached and the result is a
  // lone backslash. A final 0x5C that ends a double-byte character also gets a backslash appended.
  if (!(SingleByteAt(s, int32_t(s.size())) && s.back() == '\\')) s += '\\';
  c.dest.SetString(s);
}
void FnIsDelimiter(TSysCall& c) {
  std::string delims = c.Str(0), s = c.Str(1);
  int32_t i = c.Int(2);
  // Each byte of delims counts as a delimiter on its own.
  c.dest.SetBool(SingleByteAt(s, i) && delims.find(s[size_t(i - 1)]) != std::string::npos);
}

// ---- building text ------------------------------------------------------------------------

// The longest text these functions build; more is a runaway script, not a game's text.
constexpr size_t kMaxBuiltText = size_t(64) << 20;

void FnStringOfChar(TSysCall& c) {
  std::string s = c.Str(0);
  int32_t n = c.Int(1);
  std::string out;
  if (n > 0 && !s.empty()) {
    // The size is checked before reserving, so a huge count raises instead of allocating. "ab"
    // with n 3 gives "ababab", and an n of 0 or below, or an empty s, gives "".
    if (s.size() * size_t(n) > kMaxBuiltText) throw EMiraError("文字列が長すぎます");
    out.reserve(s.size() * size_t(n));
    for (int32_t k = 0; k < n; ++k) out += s;
  }
  c.dest.SetString(out);
}

void FnStringReplace(TSysCall& c) {
  // Both options default to false when absent, so only the first match is replaced and case
  // matters.
  bool all = c.Has(3) && c.Bool(3);
  bool ignore_case = c.Has(4) && c.Bool(4);
  std::string out = ReplaceText(c.Str(0), c.Str(1), c.Str(2), all, ignore_case);
  // The limit is checked on the finished text, so it bounds what is stored, not the work done to
  // build it.
  if (out.size() > kMaxBuiltText) throw EMiraError("文字列が長すぎます");
  c.dest.SetString(out);
}

void FnAddDelimiter(TSysCall& c) {
  std::string delim = c.Str(0), s = c.Str(1);
  // Empty text stays empty rather than becoming a lone delimiter; "a" with "," gives "a,".
  c.dest.SetString(s.empty() ? std::string() : s + delim);
}

void FnHanToZen(TSysCall& c) { c.dest.SetString(HanToZen(c.Str(0))); }
void FnZenToHan(TSysCall& c) { c.dest.SetString(ZenToHan(c.Str(0))); }

}  // namespace

void RegisterTextFuncs(TSysFuncMan& m) {
  m.Register(0, {"IntToStr", PT_STR, FnIntToStr});
  m.Register(1, {"IntToHex", PT_STR, FnIntToHex});
  m.Register(5, {"Length", PT_INT, FnLength});
  m.Register(6, {"JLength", PT_INT, FnJLength});
  m.Register(7, {"Copy", PT_STR, FnCopy});
  m.Register(8, {"JCopy", PT_STR, FnJCopy});
  // Delete, JDelete, Insert and JInsert are registered with integer results but write only their
  // variable argument.
  m.Register(9, {"Delete", PT_INT, FnDelete});
  m.Register(10, {"JDelete", PT_INT, FnJDelete});
  m.Register(11, {"Insert", PT_INT, FnInsert});
  m.Register(12, {"JInsert", PT_INT, FnJInsert});
  m.Register(13, {"CompareStr", PT_INT, FnCompareStr});
  m.Register(14, {"CompareText", PT_INT, FnCompareText});
  m.Register(15, {"Pos", PT_INT, FnPos});
  m.Register(16, {"JPos", PT_INT, FnJPos});
  m.Register(17, {"Trim", PT_STR, FnTrim});
  m.Register(18, {"JTrim", PT_STR, FnJTrim});
  m.Register(64, {"FixStr", PT_STR, FnFixStr});
  m.Register(73, {"LowerCase", PT_STR, FnLowerCase});
  m.Register(74, {"UpperCase", PT_STR, FnUpperCase});
  m.Register(75, {"ExtractFilePath", PT_STR, FnExtractFilePath});
  m.Register(76, {"ExtractFileName", PT_STR, FnExtractFileName});
  m.Register(77, {"ExtractFileExt", PT_STR, FnExtractFileExt});
  m.Register(78, {"IsPathDelimiter", PT_BOOL, FnIsPathDelimiter});
  m.Register(79, {"AddBackSlash", PT_STR, FnAddBackSlash});
  m.Register(80, {"ChangeFileExt", PT_STR, FnChangeFileExt});
  m.Register(81, {"IsDelimiter", PT_BOOL, FnIsDelimiter});
  m.Register(82, {"StringOfChar", PT_STR, FnStringOfChar});
  m.Register(83, {"StringReplace", PT_STR, FnStringReplace});
  m.Register(85, {"HanToZen", PT_STR, FnHanToZen});
  m.Register(86, {"ZenToHan", PT_STR, FnZenToHan});
  m.Register(133, {"AddDelimiter", PT_STR, FnAddDelimiter});
}

}  // namespace mira
