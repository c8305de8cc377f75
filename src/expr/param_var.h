// A reference (kind 0): stands for a whole variable or for one element of it. Expression
// operands that name variables are references, and so are the temporaries an element
// reference creates. Element-level reads and writes act on the referenced element (or element 0
// of the whole variable); array-level operations act on the referenced variable.
#pragma once
#include "expr/param.h"

namespace mira {

class TParamCollection;
class TParamCollectionItem;

class TParamVar final : public TCustomParam {
 public:
  uint8_t Kind() const override { return PT_NONE; }
  uint8_t ValueKind() const override { return bound_ ? bound_->ValueKind() : uint8_t{PT_NONE}; }
  TParamVar* AsRef() override { return this; }

  // The referenced variable's name (for an operand) or this reference's own name (saved form).
  const std::string& VarName() const { return name_; }
  void SetVarName(std::string_view name) { name_.assign(name); }

  // Binds to a variable; index -1 means the whole variable. A variable that is itself a
  // reference hands over its own target and element.
  void Bind(TParamCollectionItem* item, int32_t index = -1);
  // The same for an item known to hold a plain value (the evaluator's hot path).
  void BindPlain(TParamCollectionItem* item, TCustomParam* value) {
    bound_item_ = item;
    bound_ = value;
    index_ = -1;
  }
  void Unbind() {
    bound_item_ = nullptr;
    bound_ = nullptr;
    index_ = -1;
  }
  TParamCollectionItem* BoundItem() const { return bound_item_; }
  TCustomParam* Bound() const { return bound_; }
  int32_t Index() const { return index_; }

  int32_t Count() const override { return bound_ ? bound_->Count() : 1; }
  void SetCount(int32_t n) override {
    if (bound_) bound_->SetCount(n);
  }

  bool AsBool() const override;
  uint8_t AsBoolByte() const override;
  long double AsFloat() const override;
  int32_t AsInt() const override {
    if (!bound_) return 0;
    return index_ < 0 ? bound_->AsInt() : bound_->GetIntAt(index_);
  }
  std::string AsString() const override;
  void AppendString(std::string& out) const override;
  void SetBool(bool b) override;
  void SetFloat(long double x) override;
  void SetInt(int32_t v) override {
    if (!bound_) return;
    if (index_ < 0)
      bound_->SetInt(v);
    else
      bound_->SetIntAt(index_, v);
  }
  void SetString(std::string_view s) override;

  int32_t GetIntAt(int32_t i) const override;
  void SetIntAt(int32_t i, int32_t v) override;
  long double GetFloatAt(int32_t i) const override;
  void SetFloatAt(int32_t i, long double v) override;
  bool GetBoolAt(int32_t i) const override;
  void SetBoolAt(int32_t i, bool v) override;
  std::string GetStrAt(int32_t i) const override;
  void SetStrAt(int32_t i, std::string_view v) override;

  int32_t DimCount() const override { return bound_ ? bound_->DimCount() : 1; }
  int32_t Dim(int32_t i) const override { return bound_ ? bound_->Dim(i) : 1; }
  const TDims& Dims() const override { return bound_ ? bound_->Dims() : dims_; }
  void Assign(const TCustomParam& v) override;
  void SetDims(const TDims& dims) override;
  void FillInt(int32_t v) override;
  void FillFloat(long double x) override;
  void FillBool(bool b) override;
  void FillStr(std::string_view s) override;
  void CopyMem(const TCustomParam& src) override;
  void MakeScalar() override;
  int32_t Find(std::string_view text, bool case_sensitive, bool partial) const override;

  // Saved form: dimensions, own name, bound variable's name, one byte, element index.
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s) override;
  // The bound name read by LoadFromStream, bound again by the variable store.
  const std::string& PendingName() const { return pending_name_; }

 private:
  std::string name_;
  TParamCollectionItem* bound_item_ = nullptr;
  TCustomParam* bound_ = nullptr;
  int32_t index_ = -1;
  uint8_t flag_ = 0;  // kept as read so that a save round-trips
  std::string pending_name_;
};

}  // namespace mira
