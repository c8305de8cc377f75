/*
 * Implements the reference value. A bound reference forwards each operation to its bound value,
 * either to the whole value (index -1) or to one element of it. An unbound reference reads as 0,
 * false or empty and ignores scalar writes. Bind, BindPlain and Unbind set the binding. The save
 * and load pair keep only names and leave binding again to the variable store.
 */
#include "expr/param_var.h"

#include "data/encodings.h"
#include "expr/param_collection.h"
#include "data/stream_check.h"

namespace mira {

void TParamVar::Bind(TParamCollectionItem* item, int32_t index) {
  TCustomParam* v = item ? item->Value() : nullptr;
  // When the item already holds a reference, that reference's item, value and element are copied,
  // so this one points where that one does rather than at it. The index argument is not used in
  // that case.
  if (TParamVar* ref = v ? v->AsRef() : nullptr) {
    bound_item_ = ref->bound_item_;
    bound_ = ref->bound_;
    index_ = ref->index_;
    return;
  }
  bound_item_ = item;
  bound_ = v;
  index_ = index;
}

bool TParamVar::AsBool() const {
  if (!bound_) return false;
  return index_ < 0 ? bound_->AsBool() : bound_->GetBoolAt(index_);
}

uint8_t TParamVar::AsBoolByte() const {
  if (!bound_) return 0;
  if (index_ < 0) return bound_->AsBoolByte();
  // An element's stored byte: booleans keep theirs, others read as 0/1.
  return bound_->ValueKind() == PT_BOOL ? uint8_t(bound_->GetIntAt(index_)) : uint8_t(bound_->GetBoolAt(index_));
}

long double TParamVar::AsFloat() const {
  if (!bound_) return 0;
  return index_ < 0 ? bound_->AsFloat() : bound_->GetFloatAt(index_);
}

std::string TParamVar::AsString() const {
  if (!bound_) return {};
  return index_ < 0 ? bound_->AsString() : bound_->GetStrAt(index_);
}

void TParamVar::AppendString(std::string& out) const {
  if (!bound_) return;
  if (index_ < 0)
    bound_->AppendString(out);
  else
    out += bound_->GetStrAt(index_);
}

void TParamVar::SetBool(bool b) {
  if (!bound_) return;
  if (index_ < 0)
    bound_->SetBool(b);
  else
    bound_->SetBoolAt(index_, b);
}

void TParamVar::SetFloat(long double x) {
  if (!bound_) return;
  if (index_ < 0)
    bound_->SetFloat(x);
  else
    bound_->SetFloatAt(index_, x);
}

void TParamVar::SetString(std::string_view s) {
  if (!bound_) return;
  if (index_ < 0)
    bound_->SetString(s);
  else
    bound_->SetStrAt(index_, s);
}

// Flat-index access always means the referenced variable's elements.
int32_t TParamVar::GetIntAt(int32_t i) const { return bound_ ? bound_->GetIntAt(i) : TCustomParam::GetIntAt(i); }
// When unbound, these fall back to TCustomParam's own element access.
void TParamVar::SetIntAt(int32_t i, int32_t v) { bound_ ? bound_->SetIntAt(i, v) : TCustomParam::SetIntAt(i, v); }
long double TParamVar::GetFloatAt(int32_t i) const { return bound_ ? bound_->GetFloatAt(i) : TCustomParam::GetFloatAt(i); }
void TParamVar::SetFloatAt(int32_t i, long double v) { bound_ ? bound_->SetFloatAt(i, v) : TCustomParam::SetFloatAt(i, v); }
bool TParamVar::GetBoolAt(int32_t i) const { return bound_ ? bound_->GetBoolAt(i) : TCustomParam::GetBoolAt(i); }
void TParamVar::SetBoolAt(int32_t i, bool v) { bound_ ? bound_->SetBoolAt(i, v) : TCustomParam::SetBoolAt(i, v); }
std::string TParamVar::GetStrAt(int32_t i) const { return bound_ ? bound_->GetStrAt(i) : TCustomParam::GetStrAt(i); }
void TParamVar::SetStrAt(int32_t i, std::string_view v) { bound_ ? bound_->SetStrAt(i, v) : TCustomParam::SetStrAt(i, v); }

void TParamVar::Assign(const TCustomParam& v) {
  // Only a reference source is copied, including its name, binding, index and flag; any other
  // value leaves this reference unchanged. The cast is needed because AsRef is non-const.
  if (const TParamVar* r = const_cast<TCustomParam&>(v).AsRef()) {
    name_ = r->name_;
    bound_item_ = r->bound_item_;
    bound_ = r->bound_;
    index_ = r->index_;
    flag_ = r->flag_;
  }
}

void TParamVar::SetDims(const TDims& dims) {
  if (bound_) bound_->SetDims(dims);
}
void TParamVar::FillInt(int32_t v) {
  if (bound_) bound_->FillInt(v);
}
void TParamVar::FillFloat(long double x) {
  if (bound_) bound_->FillFloat(x);
}
void TParamVar::FillBool(bool b) {
  if (bound_) bound_->FillBool(b);
}
void TParamVar::FillStr(std::string_view s) {
  if (bound_) bound_->FillStr(s);
}
void TParamVar::CopyMem(const TCustomParam& src) {
  if (bound_) bound_->CopyMem(src);
}
void TParamVar::MakeScalar() {
  if (bound_) bound_->MakeScalar();
}
int32_t TParamVar::Find(std::string_view text, bool cs, bool partial) const {
  return bound_ ? bound_->Find(text, cs, partial) : -1;
}

void TParamVar::SaveToStream(TStream& s) const {
  // The field order here must match LoadFromStream. An unbound reference writes an empty bound
  // name.
  SaveDims(s);
  StreamWriteStr(s, name_);
  StreamWriteStr(s, bound_item_ ? bound_item_->Name() : std::string());
  s.WriteBuffer(&flag_, 1);
  StreamWriteInt(s, index_);
}

void TParamVar::LoadFromStream(TStream& s) {
  // All fields are read into locals before anything changes, so a read that throws leaves this
  // reference as it was.
  TDims dims = LoadDims(s);
  std::string name = CheckedReadStr(s);
  std::string bound = CheckedReadStr(s);
  uint8_t flag = CheckedReadByte(s);
  int32_t index = CheckedReadInt(s);
  // The loaded reference stays unbound; the bound name waits in pending_name_ until the store
  // binds it again.
  Unbind();
  dims_ = std::move(dims);
  name_ = std::move(name);
  pending_name_ = std::move(bound);
  flag_ = flag;
  index_ = index;
}

}  // namespace mira
