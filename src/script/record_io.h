// The visitors that read and write command records in their binary form.
#pragma once
#include <cstring>

#include "data/stream.h"
#include "script/record_visitor.h"

namespace mira {

// Reads fields; a field cut short or a count larger than the bytes left raises EDataError.
// With `bytes` (the whole content of the stream, which outlives the commands read), expressions are
// checked and kept in stored form, compiled when first used; without it they are compiled at once.
class TRecordReader : public TRecordVisitor {
 public:
  TRecordReader(TStream& s, int32_t version, const uint8_t* bytes = nullptr);
  // Moves the stream past what was read (reads from `bytes` leave it where it was).
  void Finish();
  int32_t PageVersion() const override { return version_; }
  void Int(const char* name, int32_t& v) override;
  void Byte(const char* name, uint8_t& v) override;
  void Str(const char* name, std::string& v) override;
  void Bytes(const char* name, std::string& v) override;
  void Expr(const char* name, TExpr& e) override;
  void ExprList(const char* name, TExprList& list) override;
  void Properties(const TPropertyMask& mask, TPropertyExprs& props) override;

 private:
  void Need(int64_t n, const char* name) {
    if (n < 0 || Left() < n) [[unlikely]] Short(name);
  }
  [[noreturn]] static void Short(const char* name);
  int64_t Left() const { return bytes_ ? end_ - cur_ : s_.Remaining(); }
  void ReadRaw(void* out, int64_t n) {
    if (bytes_) {
      std::memcpy(out, cur_, size_t(n));
      cur_ += n;
    } else {
      s_.Read(out, n);
    }
  }
  TStream& s_;
  int32_t version_;
  const uint8_t* bytes_;
  const uint8_t* cur_ = nullptr;  // with bytes: the read position and the end of the data
  const uint8_t* end_ = nullptr;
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
