// Typed values. Every value a script touches is an array: a dimension list (empty for a plain
// scalar) over a flat, row-major list of elements of one kind. The element classes convert on
// every read and write, so callers never need to know what kind they hold.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/stream.h"

namespace mira {

// Kind codes as page files, save files and expressions store them.
enum : uint8_t { PT_NONE = 0, PT_INT = 1, PT_FLOAT = 2, PT_BOOL = 3, PT_STR = 4 };

using TDims = std::vector<int32_t>;

// The most elements one value may hold. Array sizes come from game data (constants in stored
// expressions, save files); anything beyond this is damaged data or a runaway script, and fails
// like the dimension error instead of exhausting memory.
constexpr int32_t kMaxElements = 1 << 22;
// Raises "配列の要素数が不正です" unless 0 <= n <= kMaxElements.
void CheckElementCount(int64_t n);

// Display name of a kind ("整数" ...), empty for references and unknown codes.
const char* KindName(uint8_t kind);

class TCustomParam {
 public:
  virtual ~TCustomParam() = default;

  virtual int32_t Count() const { return 1; }
  virtual void SetCount(int32_t) {}
  // The class's kind code: 0 for a reference.
  virtual uint8_t Kind() const { return PT_INT; }
  // The kind of the elements read and written through this value; a bound reference answers
  // for its target, so arithmetic and comparisons follow what is really stored.
  virtual uint8_t ValueKind() const { return Kind(); }
  // The reference behind this value when it is one (cheaper than a dynamic_cast on hot paths).
  virtual class TParamVar* AsRef() { return nullptr; }
  // A system value: an integer one written with text that is not a number keeps its value.
  virtual bool IsSystem() const { return false; }

  virtual bool AsBool() const { return false; }
  // Booleans compare and convert to integers by their stored byte, not just true/false.
  virtual uint8_t AsBoolByte() const { return AsBool() ? 1 : 0; }
  virtual long double AsFloat() const { return 0; }
  virtual int32_t AsInt() const { return 0; }
  virtual std::string AsString() const { return {}; }
  // Appends element 0 as text; lets concatenation skip a temporary string.
  virtual void AppendString(std::string& out) const { out += AsString(); }

  // Each makes the value scalar, then stores the converted value.
  virtual void SetBool(bool) {}
  virtual void SetFloat(long double) {}
  virtual void SetInt(int32_t) {}
  virtual void SetString(std::string_view) {}

  // Element access by flat index; an index outside 0..Count()-1 raises "配列の添字が不正です".
  virtual int32_t GetIntAt(int32_t i) const;
  virtual void SetIntAt(int32_t i, int32_t v);
  virtual long double GetFloatAt(int32_t i) const;
  virtual void SetFloatAt(int32_t i, long double v);
  virtual bool GetBoolAt(int32_t i) const;
  virtual void SetBoolAt(int32_t i, bool v);
  virtual std::string GetStrAt(int32_t i) const;
  virtual void SetStrAt(int32_t i, std::string_view v);

  virtual int32_t DimCount() const { return dims_.empty() ? 1 : int32_t(dims_.size()); }
  virtual int32_t Dim(int32_t i) const;
  virtual const TDims& Dims() const { return dims_; }
  // Copies dimensions and elements from a value of the same class (others are ignored).
  virtual void Assign(const TCustomParam& v);
  // Every dimension must be > 0, else "配列の要素数が不正です".
  virtual void SetDims(const TDims& dims);

  virtual void FillInt(int32_t) {}
  virtual void FillFloat(long double) {}
  virtual void FillBool(bool) {}
  virtual void FillStr(std::string_view) {}

  // The source must be of the same class, else "CopyMem:変数の型があいません".
  virtual void CopyMem(const TCustomParam& src);
  virtual void SaveToStream(TStream& s) const;
  virtual void LoadFromStream(TStream& s);
  virtual void MakeScalar() {}
  // Index of the first element whose text matches, or -1.
  virtual int32_t Find(std::string_view text, bool case_sensitive, bool partial) const;

  // Takes the source's dimensions and every element converted into this value's kind.
  void CopyConverted(const TCustomParam& src);

 protected:
  void CheckIndex(int32_t i) const;
  void SaveDims(TStream& s) const;
  static TDims LoadDims(TStream& s);
  TDims dims_;
};

// Storage shared by the four element classes.
template <typename T, uint8_t K>
class TParamElems : public TCustomParam {
 public:
  TParamElems() : items_(1) {}
  int32_t Count() const override { return int32_t(items_.size()); }
  void SetCount(int32_t n) override { items_.resize(n > 0 ? size_t(n) : 0); }
  uint8_t Kind() const override { return K; }
  void Assign(const TCustomParam& v) override;
  void CopyMem(const TCustomParam& src) override;
  void MakeScalar() override {
    dims_.clear();
    items_.resize(1);
  }
  std::vector<T>& Items() { return items_; }
  const std::vector<T>& Items() const { return items_; }

 protected:
  // Scalar write: drop the dimensions, keep one element.
  T& Scalar() {
    if (!dims_.empty()) dims_.clear();
    if (items_.size() != 1) items_.resize(1);
    return items_[0];
  }
  // Element 0 for reads; a value emptied by a damaged save still reads as the default.
  const T* First() const { return items_.empty() ? nullptr : &items_[0]; }
  std::vector<T> items_;
};

class TParamInt final : public TParamElems<int32_t, PT_INT> {
 public:
  bool AsBool() const override { return First() && *First() != 0; }
  long double AsFloat() const override { return First() ? *First() : 0; }
  int32_t AsInt() const override { return First() ? *First() : 0; }
  std::string AsString() const override;
  void AppendString(std::string& out) const override;
  void SetBool(bool b) override { Scalar() = b ? 1 : 0; }
  void SetFloat(long double x) override;
  void SetInt(int32_t v) override { Scalar() = v; }
  void SetString(std::string_view s) override;
  int32_t GetIntAt(int32_t i) const override { return CheckIndex(i), items_[size_t(i)]; }
  void SetIntAt(int32_t i, int32_t v) override { CheckIndex(i), items_[size_t(i)] = v; }
  long double GetFloatAt(int32_t i) const override { return GetIntAt(i); }
  void SetFloatAt(int32_t i, long double v) override;
  bool GetBoolAt(int32_t i) const override { return GetIntAt(i) != 0; }
  void SetBoolAt(int32_t i, bool v) override { SetIntAt(i, v ? 1 : 0); }
  std::string GetStrAt(int32_t i) const override;
  void SetStrAt(int32_t i, std::string_view v) override;
  void FillInt(int32_t v) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s) override;
};

class TParamFloat final : public TParamElems<long double, PT_FLOAT> {
 public:
  bool AsBool() const override { return First() && *First() != 0; }
  long double AsFloat() const override { return First() ? *First() : 0; }
  int32_t AsInt() const override;
  std::string AsString() const override;
  void SetBool(bool b) override { Scalar() = b ? 1 : 0; }
  void SetFloat(long double x) override { Scalar() = x; }
  void SetInt(int32_t v) override { Scalar() = v; }
  void SetString(std::string_view s) override;
  int32_t GetIntAt(int32_t i) const override;
  void SetIntAt(int32_t i, int32_t v) override { CheckIndex(i), items_[size_t(i)] = v; }
  long double GetFloatAt(int32_t i) const override { return CheckIndex(i), items_[size_t(i)]; }
  void SetFloatAt(int32_t i, long double v) override { CheckIndex(i), items_[size_t(i)] = v; }
  bool GetBoolAt(int32_t i) const override { return GetFloatAt(i) != 0; }
  void SetBoolAt(int32_t i, bool v) override { SetFloatAt(i, v ? 1 : 0); }
  std::string GetStrAt(int32_t i) const override;
  void SetStrAt(int32_t i, std::string_view v) override;
  void FillFloat(long double x) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s) override;
};

class TParamFlag final : public TParamElems<uint8_t, PT_BOOL> {
 public:
  bool AsBool() const override { return First() && *First() != 0; }
  uint8_t AsBoolByte() const override { return First() ? *First() : 0; }
  long double AsFloat() const override { return AsBoolByte(); }
  int32_t AsInt() const override { return AsBoolByte(); }
  std::string AsString() const override { return AsBool() ? "TRUE" : "FALSE"; }
  void SetBool(bool b) override { Scalar() = b ? 1 : 0; }
  void SetFloat(long double x) override { Scalar() = x != 0 ? 1 : 0; }
  void SetInt(int32_t v) override { Scalar() = v != 0 ? 1 : 0; }
  void SetString(std::string_view s) override { Scalar() = s == "TRUE" ? 1 : 0; }
  int32_t GetIntAt(int32_t i) const override { return CheckIndex(i), items_[size_t(i)]; }
  void SetIntAt(int32_t i, int32_t v) override { CheckIndex(i), items_[size_t(i)] = v != 0; }
  long double GetFloatAt(int32_t i) const override { return GetIntAt(i); }
  void SetFloatAt(int32_t i, long double v) override { CheckIndex(i), items_[size_t(i)] = v != 0; }
  bool GetBoolAt(int32_t i) const override { return GetIntAt(i) != 0; }
  void SetBoolAt(int32_t i, bool v) override { CheckIndex(i), items_[size_t(i)] = v; }
  std::string GetStrAt(int32_t i) const override { return GetBoolAt(i) ? "TRUE" : "FALSE"; }
  void SetStrAt(int32_t i, std::string_view v) override { CheckIndex(i), items_[size_t(i)] = v == "TRUE"; }
  void FillBool(bool b) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s) override;
};

class TParamStr final : public TParamElems<std::string, PT_STR> {
 public:
  bool AsBool() const override { return First() && *First() == "TRUE"; }
  long double AsFloat() const override;
  int32_t AsInt() const override;
  std::string AsString() const override { return First() ? *First() : std::string(); }
  void AppendString(std::string& out) const override {
    if (First()) out += *First();
  }
  void SetBool(bool b) override { Scalar() = b ? "TRUE" : "FALSE"; }
  void SetFloat(long double x) override;
  void SetInt(int32_t v) override;
  void SetString(std::string_view s) override { Scalar().assign(s); }
  int32_t GetIntAt(int32_t i) const override;
  void SetIntAt(int32_t i, int32_t v) override;
  long double GetFloatAt(int32_t i) const override;
  void SetFloatAt(int32_t i, long double v) override;
  bool GetBoolAt(int32_t i) const override { return GetStrAt(i) == "TRUE"; }
  void SetBoolAt(int32_t i, bool v) override { SetStrAt(i, v ? "TRUE" : "FALSE"); }
  std::string GetStrAt(int32_t i) const override { return CheckIndex(i), items_[size_t(i)]; }
  void SetStrAt(int32_t i, std::string_view v) override { CheckIndex(i), items_[size_t(i)].assign(v); }
  void FillStr(std::string_view s) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s) override;
  // Read-only view of element i without a copy (index checked).
  const std::string& StrRef(int32_t i) const { return CheckIndex(i), items_[size_t(i)]; }
};

// A fresh value of kinds 1..4 (a scalar holding the default); nullptr for other codes.
std::unique_ptr<TCustomParam> NewParam(uint8_t kind);

// The short constant form inside stored expressions: byte kind, then the one element.
// Any kind other than 1..4 is a reference and carries the referenced variable's name.
std::unique_ptr<TCustomParam> LoadConstant(TStream& s);
void SaveConstant(TStream& s, const TCustomParam& v);

}  // namespace mira
