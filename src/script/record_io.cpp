/*
 * Reads and writes the fields of command records in little-endian binary form through the visitor
 * interface, so one field list drives both directions. The reader reads either from the stream or,
 * given the stream's whole content, from a pointer pair over those bytes, which lets expressions
 * be checked and kept as slices of that content instead of being compiled. In that case Finish
 * must be called to move the stream past what was read. The writer puts an uncompiled expression's
 * stored bytes back unchanged.
 */
#include "script/record_io.h"

#include <bit>
#include <cstring>

#include "common/cp932.h"
#include "common/error.h"
#include "data/encodings.h"

namespace mira {

TRecordReader::TRecordReader(TStream& s, int32_t version, const uint8_t* bytes)
    : s_(s), version_(version), bytes_(bytes) {
  if (bytes_) {
    // Reading from `bytes` starts where the stream currently stands and stops at the stream's
    // size, so the two stay in step until Finish.
    cur_ = bytes_ + s.GetPosition();
    end_ = bytes_ + s.GetSize();
  }
}

void TRecordReader::Finish() {
  // Without `bytes` each read has already advanced the stream, so there is nothing to do.
  if (bytes_) s_.SetPosition(cur_ - bytes_);
}

void TRecordReader::Short(const char* name) { throw EDataError(Format("%s:データが途中で終わっています", name)); }

void TRecordReader::Int(const char* name, int32_t& v) {
  Need(4, name);
  uint8_t b[4];
  ReadRaw(b, 4);
  // Little-endian: the bytes 01 02 00 00 give 0x0201 = 513.
  v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

void TRecordReader::Byte(const char* name, uint8_t& v) {
  Need(1, name);
  ReadRaw(&v, 1);
}

void TRecordReader::Str(const char* name, std::string& v) {
  int32_t n;
  Int(name, n);
  // The length is checked before the resize, so a huge count raises EDataError instead of
  // allocating; a negative count yields an empty string.
  if (n > 0) Need(n, name);
  v.resize(size_t(n > 0 ? n : 0));
  if (n > 0) ReadRaw(v.data(), n);
}

void TRecordReader::Bytes(const char* name, std::string& v) { Str(name, v); }

void TRecordReader::Expr(const char* name, TExpr& e) {
  // Every stored expression begins with a 4-byte operation count; ScanStoredExpression checks the
  // rest and raises on a form cut short.
  Need(4, name);
  if (bytes_) {
    int64_t length = ScanStoredExpression(cur_, end_ - cur_);
    e.SetStored({reinterpret_cast<const char*>(cur_), size_t(length)});
    cur_ += length;
    return;
  }
  // Without `bytes` there is nothing to point into, so the parser reads and compiles straight from
  // the stream.
  auto compiled = std::make_unique<TMiraParser>();
  compiled->LoadFromStream(s_);
  e = std::move(compiled);
}

void TRecordReader::ExprList(const char* name, TExprList& list) {
  int32_t n;
  Int(name, n);
  // Each expression needs at least 4 bytes, so with 10 bytes left at most 2 can fit; rejecting
  // first keeps a bad count from sizing the list.
  if (n < 0 || n > Left() / 4) throw EDataError(Format("%s:件数が不正です", name));
  list.clear();
  list.resize(size_t(n));
  for (TExpr& e : list) Expr(name, e);
}

// Set bits of a mask below kPropertyCount, lowest first.
template <typename F>
void ForEachProperty(const TPropertyMask& mask, F&& f) {
  for (int byte = 0; byte < kMaskBytes; ++byte) {
    unsigned bits = mask[size_t(byte)];
    // Masks the last byte to the bits below kPropertyCount % 8: 158 % 8 = 6, mask 0x3F, so bits
    // 158 and 159 are never visited.
    if (byte == kMaskBytes - 1) bits &= (1u << (kPropertyCount % 8)) - 1;
    // bits & (bits - 1) clears the lowest set bit; for byte 2 with bits 0b1010 this visits 17,
    // then 19.
    for (; bits; bits &= bits - 1) f(byte * 8 + std::countr_zero(bits));
  }
}

void TRecordReader::Properties(const TPropertyMask& mask, TPropertyExprs& props) {
  props.Clear();
  size_t count = 0;
  // The count comes first so Reserve sizes once; visiting in increasing order makes each Slot call
  // append.
  ForEachProperty(mask, [&](int) { ++count; });
  props.Reserve(count);
  ForEachProperty(mask, [&](int i) { Expr("property", props.Slot(i)); });
}

void TRecordWriter::Int(const char*, int32_t& v) { StreamWriteInt(s_, v); }
void TRecordWriter::Byte(const char*, uint8_t& v) { s_.Write(&v, 1); }
void TRecordWriter::Str(const char*, std::string& v) { StreamWriteStr(s_, v); }
void TRecordWriter::Bytes(const char*, std::string& v) { StreamWriteStr(s_, v); }

void TRecordWriter::Expr(const char*, TExpr& e) {
  // A non-empty stored form means the expression came from a page and was never compiled.
  if (std::string_view stored = e.Stored(); !stored.empty())
    s_.Write(stored.data(), int64_t(stored.size()));  // as read: no need to compile it
  else if (e)
    e->SaveToStream(s_);
  else
    StreamWriteInt(s_, 0);
}

void TRecordWriter::ExprList(const char* name, TExprList& list) {
  StreamWriteInt(s_, int32_t(list.size()));
  for (TExpr& e : list) Expr(name, e);
}

void TRecordWriter::Properties(const TPropertyMask& mask, TPropertyExprs& props) {
  ForEachProperty(mask, [&](int i) {
    TExpr none;
    // An unset property still writes an empty expression, so the number of expressions always
    // equals the mask's bits, as the reader expects.
    Expr("property", props[i] ? props.Slot(i) : none);
  });
}

}  // namespace mira
