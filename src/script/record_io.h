// The visitors that read and write command records in their binary form.
#pragma once
#include "data/stream.h"
#include "script/record_visitor.h"

namespace mira {

// Reads fields; a field cut short or a count larger than the bytes left raises EDataError.
class TRecordReader : public TRecordVisitor {
 public:
  TRecordReader(TStream& s, int32_t version) : s_(s), version_(version) {}
  int32_t PageVersion() const override { return version_; }
  void Int(const char* name, int32_t& v) override;
  void Byte(const char* name, uint8_t& v) override;
  void Str(const char* name, std::string& v) override;
  void Bytes(const char* name, std::string& v) override;
  void Expr(const char* name, TExpr& e) override;
  void ExprList(const char* name, TExprList& list) override;
  void Properties(const TPropertyMask& mask, TPropertyExprs& props) override;

 private:
  void Need(int64_t n, const char* name);
  TStream& s_;
  int32_t version_;
};

// Writes fields; a missing expression is written as an empty one (it yields no value).
class TRecordWriter : public TRecordVisitor {
 public:
  TRecordWriter(TStream& s, int32_t version) : s_(s), version_(version) {}
  int32_t PageVersion() const override { return version_; }
  void Int(const char* name, int32_t& v) override;
  void Byte(const char* name, uint8_t& v) override;
  void Str(const char* name, std::string& v) override;
  void Bytes(const char* name, std::string& v) override;
  void Expr(const char* name, TExpr& e) override;
  void ExprList(const char* name, TExprList& list) override;
  void Properties(const TPropertyMask& mask, TPropertyExprs& props) override;

 private:
  TStream& s_;
  int32_t version_;
};

}  // namespace mira
