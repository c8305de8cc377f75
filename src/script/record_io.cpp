#include "script/record_io.h"

#include "common/cp932.h"
#include "common/error.h"
#include "data/encodings.h"

namespace mira {

void TRecordReader::Need(int64_t n, const char* name) {
  if (n < 0 || s_.Remaining() < n) throw EDataError(Format("%s:データが途中で終わっています", name));
}

void TRecordReader::Int(const char* name, int32_t& v) {
  Need(4, name);
  v = StreamReadInt(s_);
}

void TRecordReader::Byte(const char* name, uint8_t& v) {
  Need(1, name);
  s_.Read(&v, 1);
}

void TRecordReader::Str(const char* name, std::string& v) {
  int32_t n;
  Int(name, n);
  if (n > 0) Need(n, name);
  v.assign(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) s_.Read(v.data(), n);
}

void TRecordReader::Bytes(const char* name, std::string& v) { Str(name, v); }

void TRecordReader::Expr(const char* name, TExpr& e) {
  Need(4, name);
  e = std::make_unique<TMiraParser>();
  e->LoadFromStream(s_);
}

void TRecordReader::ExprList(const char* name, TExprList& list) {
  int32_t n;
  Int(name, n);
  if (n < 0 || n > s_.Remaining() / 4) throw EDataError(Format("%s:件数が不正です", name));
  list.clear();
  list.resize(size_t(n));
  for (TExpr& e : list) Expr(name, e);
}

void TRecordReader::Properties(const TPropertyMask& mask, TPropertyExprs& props) {
  for (int i = 0; i < kPropertyCount; ++i)
    if (MaskHas(mask, i)) Expr("property", props[size_t(i)]);
}

void TRecordWriter::Int(const char*, int32_t& v) { StreamWriteInt(s_, v); }
void TRecordWriter::Byte(const char*, uint8_t& v) { s_.Write(&v, 1); }
void TRecordWriter::Str(const char*, std::string& v) { StreamWriteStr(s_, v); }
void TRecordWriter::Bytes(const char*, std::string& v) { StreamWriteStr(s_, v); }

void TRecordWriter::Expr(const char*, TExpr& e) {
  if (e)
    e->SaveToStream(s_);
  else
    StreamWriteInt(s_, 0);
}

void TRecordWriter::ExprList(const char* name, TExprList& list) {
  StreamWriteInt(s_, int32_t(list.size()));
  for (TExpr& e : list) Expr(name, e);
}

void TRecordWriter::Properties(const TPropertyMask& mask, TPropertyExprs& props) {
  for (int i = 0; i < kPropertyCount; ++i)
    if (MaskHas(mask, i)) Expr("property", props[size_t(i)]);
}

}  // namespace mira
