/*
 * Implements expression values. TCustomParam supplies index checks, dimension bookkeeping, text
 * search and kind-converting copies. TParamElems keeps typed element vectors for integers, long
 * doubles, flag bytes and strings, and each kind has its own stream form of dimensions, count and
 * elements. NewParam, LoadConstant and SaveConstant build and store single operands in the
 * constant form used by compiled expressions. Every typed load reads into locals and commits only
 * at the end, so a throw leaves the old contents in place.
 */
#include "expr/param.h"

#include "common/cp932.h"
#include "common/error.h"
#include "data/encodings.h"
#include "expr/conversions.h"
#include "expr/param_var.h"
#include "data/stream_check.h"

namespace mira {

// Any other kind, references included, gives an empty name.
const char* KindName(uint8_t kind) {
  switch (kind) {
    case PT_INT: return "整数";
    case PT_FLOAT: return "実数";
    case PT_BOOL: return "フラグ";
    case PT_STR: return "文字列";
    default: return "";
  }
}

// ---- root ----------------------------------------------------------------------------------

void TCustomParam::CheckIndex(int32_t i) const {
  // Valid indices run from 0 to Count() - 1; an object with no elements rejects every index.
  if (i < 0 || i >= Count()) throw EMiraError("配列の添字が不正です");
}

// The comma operator runs CheckIndex first, so a bad index throws and a good one yields the
// default value: with Count() 3, GetIntAt(1) gives 0 and GetIntAt(3) throws.
int32_t TCustomParam::GetIntAt(int32_t i) const { return CheckIndex(i), 0; }
void TCustomParam::SetIntAt(int32_t i, int32_t) { CheckIndex(i); }
long double TCustomParam::GetFloatAt(int32_t i) const { return CheckIndex(i), 0; }
void TCustomParam::SetFloatAt(int32_t i, long double) { CheckIndex(i); }
bool TCustomParam::GetBoolAt(int32_t i) const { return CheckIndex(i), false; }
void TCustomParam::SetBoolAt(int32_t i, bool) { CheckIndex(i); }
std::string TCustomParam::GetStrAt(int32_t i) const { return CheckIndex(i), std::string(); }
void TCustomParam::SetStrAt(int32_t i, std::string_view) { CheckIndex(i); }

int32_t TCustomParam::Dim(int32_t i) const {
  // With no stored dimensions the value is one-dimensional with Count() elements. Out-of-range
  // axes report 1: for dims {3, 4}, Dim(1) is 4 and Dim(2) is 1.
  if (dims_.empty()) return i == 0 ? Count() : 1;
  return (i >= 0 && size_t(i) < dims_.size()) ? dims_[size_t(i)] : 1;
}

// The base class carries only dimensions, so this copies nothing else.
void TCustomParam::Assign(const TCustomParam& v) { dims_ = v.Dims(); }

void CheckElementCount(int64_t n) {
  if (n < 0 || n > kMaxElements) throw EMiraError("配列の要素数が不正です");
}

void TCustomParam::SetDims(const TDims& dims) {
  int64_t product = 1;
  for (int32_t d : dims) {
    // Each factor must be positive, and the running product is checked after every multiply;
    // {1000, 1000, 1000} fails once the product passes kMaxElements.
    if (d <= 0) throw EMiraError("配列の要素数が不正です");
    product *= d;
    CheckElementCount(product);  // also keeps the product from wrapping
  }
  // An empty list skips the loop, so it is rejected only here.
  if (dims.empty()) throw EMiraError("配列の要素数が不正です");
  // The element count is set before dims_, so if SetCount throws, the old dimensions remain.
  SetCount(int32_t(product));
  dims_ = dims;
}

void TCustomParam::CopyMem(const TCustomParam& src) {
  if (src.Kind() != Kind()) throw EMiraError("CopyMem:変数の型があいません");
  dims_ = src.Dims();
}

// Stream layout: the dimension count, then each dimension as an integer.
void TCustomParam::SaveDims(TStream& s) const {
  StreamWriteInt(s, int32_t(dims_.size()));
  for (int32_t d : dims_) StreamWriteInt(s, d);
}

TDims TCustomParam::LoadDims(TStream& s) {
  // Four bytes per dimension bound the count, and each dimension must be positive.
  int32_t n = StreamReadCount(s, 4);
  TDims dims(static_cast<size_t>(n));
  for (int32_t& d : dims) {
    d = StreamReadInt(s);
    if (d <= 0) throw EDataError("データが壊れています: 配列の要素数が不正です");
  }
  return dims;
}

void TCustomParam::SaveToStream(TStream& s) const {
  SaveDims(s);
  // The zero element count keeps the same layout as the typed forms; LoadFromStream reads it and
  // discards it.
  StreamWriteInt(s, 0);
}

void TCustomParam::LoadFromStream(TStream& s) {
  dims_ = LoadDims(s);
  StreamReadInt(s);
}

int32_t TCustomParam::Find(std::string_view text, bool case_sensitive, bool partial) const {
  // The key is lowered only for a case-insensitive partial match, while an exact case-insensitive
  // match uses SameText. Example: for {"Apple", "pear"}, Find("app", false, true) gives 0 and
  // Find("app", true, true) gives -1.
  std::string key = (partial && !case_sensitive) ? LowerCase(text) : std::string(text);
  for (int32_t i = 0, n = Count(); i < n; ++i) {
    std::string e = GetStrAt(i);
    bool hit;
    if (partial) {
      if (!case_sensitive) e = LowerCase(e);
      hit = e.find(key) != std::string::npos;
    } else {
      hit = case_sensitive ? e == key : SameText(e, key);
    }
    if (hit) return i;
  }
  return -1;
}

void TCustomParam::CopyConverted(const TCustomParam& src) {
  int32_t n = src.Count();
  // The count is set before the loop so the per-element setters pass their index checks. Each
  // element is converted to this object's kind, so a string "12" copied into an integer arrives
  // through GetIntAt.
  SetCount(n);
  uint8_t kind = ValueKind();
  for (int32_t i = 0; i < n; ++i) {
    switch (kind) {
      case PT_FLOAT: SetFloatAt(i, src.GetFloatAt(i)); break;
      case PT_BOOL: SetBoolAt(i, src.GetBoolAt(i)); break;
      case PT_STR: SetStrAt(i, src.GetStrAt(i)); break;
      default: SetIntAt(i, src.GetIntAt(i)); break;
    }
  }
  dims_ = src.Dims();
}

// ---- shared element storage ---------------------------------------------------------------

template <typename T, uint8_t K>
void TParamElems<T, K>::Assign(const TCustomParam& v) {
  // A source of another kind is ignored without error. A source of the same class has its vectors
  // copied whole.
  if (v.Kind() != K) return;
  if (const auto* src = dynamic_cast<const TParamElems<T, K>*>(&v)) {
    dims_ = src->dims_;
    items_ = src->items_;
    return;
  }
  // The same kind behind another class (a system value): element by element.
  CopyConverted(v);
}

template <typename T, uint8_t K>
void TParamElems<T, K>::CopyMem(const TCustomParam& src) {
  // Unlike Assign, a kind mismatch raises an error here.
  if (src.Kind() != K) throw EMiraError("CopyMem:変数の型があいません");
  Assign(src);
}

// These explicit instantiations emit the template's members for the four value kinds used
// elsewhere.
template class TParamElems<int32_t, PT_INT>;
template class TParamElems<long double, PT_FLOAT>;
template class TParamElems<uint8_t, PT_BOOL>;
template class TParamElems<std::string, PT_STR>;

namespace {
// The element count of the stream form, checked against the bytes left and, when dimensions
// were given, against their product, so a damaged record never sizes memory or breaks indexing.
int32_t LoadElemCount(TStream& s, const TDims& dims, int64_t min_bytes) {
  int32_t c = StreamReadCount(s, min_bytes);
  if (c > kMaxElements) throw EDataError("データが壊れています: 配列の要素数が不正です");
  if (!dims.empty()) {
    int64_t product = 1;
    for (int32_t d : dims) {
      product *= d;
      // Past INT32_MAX the loop stops, and since c is at most kMaxElements the product can no
      // longer match. Dims {2, 3} demand a count of 6.
      if (product > INT32_MAX) break;
    }
    if (product != c) throw EDataError("データが壊れています: 配列の要素数が合いません");
  }
  return c;
}
}  // namespace

// ---- integer ------------------------------------------------------------------------------

std::string TParamInt::AsString() const { return IntToText(AsInt()); }
void TParamInt::AppendString(std::string& out) const { AppendInt(out, AsInt()); }
// The real value is truncated through TruncToInt before it is stored.
void TParamInt::SetFloat(long double x) { Scalar() = TruncToInt(x); }
void TParamInt::SetString(std::string_view s) { Scalar() = TextToInt(s); }
void TParamInt::SetFloatAt(int32_t i, long double v) { SetIntAt(i, TruncToInt(v)); }
std::string TParamInt::GetStrAt(int32_t i) const { return IntToText(GetIntAt(i)); }
void TParamInt::SetStrAt(int32_t i, std::string_view v) { SetIntAt(i, TextToInt(v)); }
void TParamInt::FillInt(int32_t v) { std::fill(items_.begin(), items_.end(), v); }

void TParamInt::SaveToStream(TStream& s) const {
  SaveDims(s);
  StreamWriteInt(s, Count());
  for (int32_t v : items_) StreamWriteInt(s, v);
}

void TParamInt::LoadFromStream(TStream& s) {
  TDims dims = LoadDims(s);
  // Values go into a local vector, so a stream failure partway through leaves this object
  // unchanged.
  std::vector<int32_t> items(size_t(LoadElemCount(s, dims, 4)));
  for (int32_t& v : items) v = StreamReadInt(s);
  items_ = std::move(items);
  dims_ = std::move(dims);
}

// ---- real ---------------------------------------------------------------------------------

int32_t TParamFloat::AsInt() const { return TruncToInt(AsFloat()); }
std::string TParamFloat::AsString() const { return FloatToText(AsFloat()); }
void TParamFloat::SetString(std::string_view s) { Scalar() = TextToFloat(s); }
int32_t TParamFloat::GetIntAt(int32_t i) const { return TruncToInt(GetFloatAt(i)); }
std::string TParamFloat::GetStrAt(int32_t i) const { return FloatToText(GetFloatAt(i)); }
void TParamFloat::SetStrAt(int32_t i, std::string_view v) { SetFloatAt(i, TextToFloat(v)); }
void TParamFloat::FillFloat(long double x) { std::fill(items_.begin(), items_.end(), x); }

void TParamFloat::SaveToStream(TStream& s) const {
  SaveDims(s);
  StreamWriteInt(s, Count());
  for (long double v : items_) StreamWriteExtended(s, v);
}

void TParamFloat::LoadFromStream(TStream& s) {
  TDims dims = LoadDims(s);
  // Ten bytes per value matches the extended-precision form written by StreamWriteExtended.
  std::vector<long double> items(size_t(LoadElemCount(s, dims, 10)));
  for (long double& v : items) v = StreamReadExtended(s);
  items_ = std::move(items);
  dims_ = std::move(dims);
}

// ---- boolean ------------------------------------------------------------------------------

void TParamFlag::FillBool(bool b) { std::fill(items_.begin(), items_.end(), uint8_t(b ? 1 : 0)); }

void TParamFlag::SaveToStream(TStream& s) const {
  SaveDims(s);
  StreamWriteInt(s, Count());
  // The write is skipped for no elements, so an empty vector's data() is never passed on.
  if (!items_.empty()) s.WriteBuffer(items_.data(), int64_t(items_.size()));
}

void TParamFlag::LoadFromStream(TStream& s) {
  TDims dims = LoadDims(s);
  std::vector<uint8_t> items(size_t(LoadElemCount(s, dims, 1)));
  // The flag bytes are taken raw, so values other than 0 and 1 are not normalised here.
  if (!items.empty()) s.ReadBuffer(items.data(), int64_t(items.size()));
  items_ = std::move(items);
  dims_ = std::move(dims);
}

// ---- string -------------------------------------------------------------------------------

long double TParamStr::AsFloat() const { return First() ? TextToFloat(*First()) : 0; }
int32_t TParamStr::AsInt() const { return First() ? TextToInt(*First()) : 0; }
void TParamStr::SetFloat(long double x) { Scalar() = FloatToText(x); }
void TParamStr::SetInt(int32_t v) {
  // Clearing and appending reuses the element's existing buffer instead of building a new string.
  std::string& e = Scalar();
  e.clear();
  AppendInt(e, v);
}
int32_t TParamStr::GetIntAt(int32_t i) const { return TextToInt(StrRef(i)); }
void TParamStr::SetIntAt(int32_t i, int32_t v) { SetStrAt(i, IntToText(v)); }
long double TParamStr::GetFloatAt(int32_t i) const { return TextToFloat(StrRef(i)); }
void TParamStr::SetFloatAt(int32_t i, long double v) { SetStrAt(i, FloatToText(v)); }
void TParamStr::FillStr(std::string_view s) {
  for (std::string& e : items_) e.assign(s);
}

void TParamStr::SaveToStream(TStream& s) const {
  SaveDims(s);
  StreamWriteInt(s, Count());
  for (const std::string& v : items_) StreamWriteStr(s, v);
}

void TParamStr::LoadFromStream(TStream& s) {
  TDims dims = LoadDims(s);
  std::vector<std::string> items(size_t(LoadElemCount(s, dims, 4)));
  for (std::string& v : items) v = CheckedReadStr(s);
  items_ = std::move(items);
  dims_ = std::move(dims);
}

// ---- construction and the constant form ---------------------------------------------------

std::unique_ptr<TCustomParam> NewParam(uint8_t kind) {
  // Any other kind, references included, gives nullptr.
  switch (kind) {
    case PT_INT: return std::make_unique<TParamInt>();
    case PT_FLOAT: return std::make_unique<TParamFloat>();
    case PT_BOOL: return std::make_unique<TParamFlag>();
    case PT_STR: return std::make_unique<TParamStr>();
    default: return nullptr;
  }
}

std::unique_ptr<TCustomParam> LoadConstant(TStream& s) {
  // The kind byte comes first. Any byte other than the four value kinds is read as a variable
  // reference followed by its name.
  uint8_t kind = CheckedReadByte(s);
  switch (kind) {
    case PT_INT: {
      auto p = std::make_unique<TParamInt>();
      p->SetInt(CheckedReadInt(s));
      return p;
    }
    case PT_FLOAT: {
      auto p = std::make_unique<TParamFloat>();
      p->SetFloat(CheckedReadExtended(s));
      return p;
    }
    case PT_BOOL: {
      auto p = std::make_unique<TParamFlag>();
      p->Items()[0] = CheckedReadByte(s);  // the stored byte as it is
      return p;
    }
    case PT_STR: {
      auto p = std::make_unique<TParamStr>();
      p->SetString(CheckedReadStr(s));
      return p;
    }
    default: {
      auto p = std::make_unique<TParamVar>();
      p->SetVarName(CheckedReadStr(s));
      return p;
    }
  }
}

// Mirrors LoadConstant: the kind byte, then its payload.
void SaveConstant(TStream& s, const TCustomParam& v) {
  uint8_t kind = v.Kind();
  s.WriteBuffer(&kind, 1);
  switch (kind) {
    case PT_INT: StreamWriteInt(s, v.AsInt()); break;
    case PT_FLOAT: StreamWriteExtended(s, v.AsFloat()); break;
    case PT_BOOL: {
      uint8_t b = v.AsBoolByte();
      s.WriteBuffer(&b, 1);
      break;
    }
    case PT_STR: StreamWriteStr(s, v.AsString()); break;
    // Every kind other than the four value kinds is taken to be a TParamVar and stored by its
    // name.
    default: StreamWriteStr(s, static_cast<const TParamVar&>(v).VarName()); break;
  }
}

}  // namespace mira
