// Array functions: sizes and dimensions, filling and copying, text lists, growing and
// shrinking one-dimensional arrays.
#include <algorithm>

#include "common/cp932.h"
#include "common/error.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"
#include "expr/text_funcs.h"

namespace mira {

namespace {

// Argument i as a whole array: the variable behind a reference, else the constant itself.
const TCustomParam& ArrayArg(TSysCall& c, int32_t i) {
  if (TCustomParam* v = c.Whole(i)) return *v;
  return c.Arg(i);
}

// Element k of src, converted into element k of dest's kind.
void CopyElement(TCustomParam& dest, int32_t dk, const TCustomParam& src, int32_t sk) {
  switch (dest.ValueKind()) {
    case PT_FLOAT: dest.SetFloatAt(dk, src.GetFloatAt(sk)); break;
    case PT_BOOL: dest.SetBoolAt(dk, src.GetBoolAt(sk)); break;
    case PT_STR: dest.SetStrAt(dk, src.GetStrAt(sk)); break;
    default: dest.SetIntAt(dk, src.GetIntAt(sk)); break;
  }
}

// Makes a one-dimensional array of a's kind from pieces of other values, then puts it into a
// in one step, so that a failure (a count of zero) leaves a as it was.
class TArrayBuilder {
 public:
  explicit TArrayBuilder(const TCustomParam& like) : out_(NewParam(like.ValueKind())) {
    if (!out_) throw EMiraError("不正な式");
  }
  void Reserve(int64_t n) {
    CheckElementCount(n);
    if (n > 0) out_->SetDims({int32_t(n)});
  }
  void Take(const TCustomParam& src, int32_t from, int32_t count) {
    for (int32_t k = 0; k < count; ++k) CopyElement(*out_, next_++, src, from + k);
  }
  void Finish(TCustomParam& a) {
    out_->SetDims({next_});  // zero parts: the dimension error, a unchanged
    a.CopyMem(*out_);
  }

 private:
  std::unique_ptr<TCustomParam> out_;
  int32_t next_ = 0;
};

// Lines or parts of a text into a as a one-dimensional array.
void PutStrings(TCustomParam& a, const std::vector<std::string>& parts) {
  TParamStr tmp;
  CheckElementCount(int64_t(parts.size()));
  tmp.SetDims({int32_t(parts.size())});  // no parts: the dimension error, a unchanged
  for (size_t k = 0; k < parts.size(); ++k) tmp.Items()[k] = parts[k];
  TArrayBuilder b(a);
  b.Reserve(int64_t(parts.size()));
  b.Take(tmp, 0, tmp.Count());
  b.Finish(a);
}

void FnGetArraySize(TSysCall& c) {
  TCustomParam& a = c.WholeOr(0, "GetArraySize");
  if (c.Has(1))
    c.dest.SetInt(a.Dim(a.DimCount() - 1 - c.Int(1)));
  else
    c.dest.SetInt(a.Count());
}

void FnSetArray(TSysCall& c) {
  TCustomParam& a = c.WholeOr(0, "SetArray");
  TDims dims;
  for (int32_t i = 1; i < c.Argc(); ++i) dims.push_back(c.Int(i));
  a.SetDims(dims);
}

void FnFillMem(TSysCall& c) {
  TCustomParam& a = c.WholeOr(0, "FillMem");
  const TCustomParam& v = c.Arg(1);
  switch (a.ValueKind()) {
    case PT_FLOAT: a.FillFloat(v.AsFloat()); break;
    case PT_BOOL: a.FillBool(v.AsBool()); break;
    case PT_STR: a.FillStr(v.AsString()); break;
    default: a.FillInt(v.AsInt()); break;
  }
}

void FnCopyMem(TSysCall& c) {
  TCustomParam& dest = c.WholeOr(0, "CopyMem");
  TCustomParam& src = c.WholeOr(1, "CopyMem");
  if (&dest != &src) dest.CopyMem(src);
}

void FnArrayToString(TSysCall& c) {
  const TCustomParam& a = ArrayArg(c, 0);
  std::string sep = c.Has(1) ? c.Str(1) : std::string("\r\n");
  std::string out;
  for (int32_t k = 0, n = a.Count(); k < n; ++k) {
    if (k > 0) out += sep;
    out += a.GetStrAt(k);
  }
  c.dest.SetString(out);
}

void FnStringToArray(TSysCall& c) {
  std::string s = c.Str(0);
  TCustomParam& a = c.WholeOr(1, "StringToArray");
  std::string delims = c.Has(2) ? c.Str(2) : std::string("\r\n");
  PutStrings(a, delims == "\r\n" ? SplitLines(s) : SplitAtDelimiters(s, delims));
}

void FnIndexOfStr(TSysCall& c) {
  const TCustomParam& a = ArrayArg(c, 0);
  bool case_sensitive = c.Has(2) ? c.Bool(2) : true;
  bool partial = c.Has(3) ? c.Bool(3) : false;
  c.dest.SetInt(a.Find(c.Str(1), case_sensitive, partial));
}

void FnSortStr(TSysCall& c) {
  TCustomParam& a = c.WholeOr(0, "SortStr");
  std::vector<std::string> items;
  for (int32_t k = 0, n = a.Count(); k < n; ++k) items.push_back(a.GetStrAt(k));
  std::stable_sort(items.begin(), items.end(),
                   [](const std::string& x, const std::string& y) { return CompareText(x, y) < 0; });
  for (size_t k = 0; k < items.size(); ++k) a.SetStrAt(int32_t(k), items[k]);
}

// AddArray, InsertArray and DeleteArray work on one-dimensional arrays only.
bool OneDim(const TCustomParam& v) { return v.DimCount() < 2; }

void FnAddArray(TSysCall& c) {
  TCustomParam& a = c.WholeOr(0, "AddArray");
  const TCustomParam& b = ArrayArg(c, 1);
  if (OneDim(a) && OneDim(b)) {
    TArrayBuilder out(a);
    out.Reserve(int64_t(a.Count()) + b.Count());
    out.Take(a, 0, a.Count());
    out.Take(b, 0, b.Count());
    out.Finish(a);
  }
  c.dest.SetInt(a.Count());
}

void FnInsertArray(TSysCall& c) {
  TCustomParam& a = c.WholeOr(0, "InsertArray");
  const TCustomParam& b = ArrayArg(c, 2);
  if (OneDim(a) && OneDim(b)) {
    int32_t pos = std::clamp(c.Int(1), 0, a.Count());
    TArrayBuilder out(a);
    out.Reserve(int64_t(a.Count()) + b.Count());
    out.Take(a, 0, pos);
    out.Take(b, 0, b.Count());
    out.Take(a, pos, a.Count() - pos);
    out.Finish(a);
  }
  c.dest.SetInt(a.Count());
}

void FnDeleteArray(TSysCall& c) {
  TCustomParam& a = c.WholeOr(0, "DeleteArray");
  if (OneDim(a)) {
    int32_t n = a.Count();
    int32_t pos = std::clamp(c.Int(1), 0, std::max(n - 1, 0));
    int32_t count = std::clamp(c.Int(2), 0, n - pos);
    TArrayBuilder out(a);
    out.Reserve(n - count);
    out.Take(a, 0, pos);
    out.Take(a, pos + count, n - pos - count);
    out.Finish(a);
  }
  c.dest.SetInt(a.Count());
}

void FnCopyArray(TSysCall& c) {
  TCustomParam& a = c.WholeOr(0, "CopyArray");
  const TCustomParam& b = ArrayArg(c, 1);
  if (&a != &b) {
    TArrayBuilder out(a);
    out.Reserve(b.Count());
    out.Take(b, 0, b.Count());
    out.Finish(a);
    // The builder made it one-dimensional; give it b's shape.
    if (b.Dims().empty() && b.Count() == 1)
      a.MakeScalar();
    else if (b.DimCount() > 1)
      a.SetDims(b.Dims());
  }
  c.dest.SetBool(true);
}

}  // namespace

void RegisterArrayFuncs(TSysFuncMan& m) {
  m.Register(4, {"GetArraySize", PT_INT, FnGetArraySize});
  m.Register(21, {"SetArray", PT_INT, FnSetArray});
  m.Register(22, {"FillMem", PT_INT, FnFillMem});
  m.Register(23, {"CopyMem", PT_INT, FnCopyMem});
  m.Register(28, {"ArrayToString", PT_STR, FnArrayToString});
  m.Register(29, {"StringToArray", PT_INT, FnStringToArray});
  m.Register(30, {"IndexOfStr", PT_INT, FnIndexOfStr});
  m.Register(31, {"SortStr", PT_INT, FnSortStr});
  m.Register(66, {"AddArray", PT_INT, FnAddArray});
  m.Register(67, {"InsertArray", PT_INT, FnInsertArray});
  m.Register(68, {"DeleteArray", PT_INT, FnDeleteArray});
  m.Register(70, {"CopyArray", PT_BOOL, FnCopyArray});
}

}  // namespace mira
