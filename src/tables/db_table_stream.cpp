// The table form inside save files: name, status flag, fields, records, record index.
#include "common/error.h"
#include "data/encodings.h"
#include "tables/db_table.h"

namespace mira {

namespace {

[[noreturn]] void Damaged() { throw EDataError("テーブルのデータが壊れています"); }

void Need(TStream& s, int64_t n) {
  if (n < 0 || s.Remaining() < n) Damaged();
}
int32_t FormInt(TStream& s) {
  Need(s, 4);
  return StreamReadInt(s);
}
uint8_t FormByte(TStream& s) {
  Need(s, 1);
  uint8_t b = 0;
  s.Read(&b, 1);
  return b;
}
std::string FormStr(TStream& s) {
  int32_t n = FormInt(s);
  if (n <= 0) return {};
  Need(s, n);
  std::string v(size_t(n), '\0');
  s.Read(v.data(), n);
  return v;
}

}  // namespace

void TDBTable::SaveToStream(TStream& s) const {
  StreamWriteStr(s, name_);
  s.Write(&status_, 1);
  StreamWriteInt(s, FieldCount());
  for (const TDBField& f : fields_) {
    StreamWriteInt(s, f.width);
    StreamWriteStr(s, f.name);
    s.Write(&f.type, 1);
  }
  StreamWriteInt(s, RecordCount());
  for (const auto& rec : records_) s.Write(rec.get(), width_);
  StreamWriteInt(s, rec_no_);
}

void TDBTable::LoadFromStream(TStream& s) {
  Clear();
  try {
    name_ = FormStr(s);
    status_ = FormByte(s);
    int32_t m = FormInt(s);
    if (m < 0 || m > s.Remaining() / 9) Damaged();  // width, empty name, type
    for (int32_t i = 0; i < m; ++i) {
      int32_t width = FormInt(s);
      std::string name = FormStr(s);
      uint8_t type = FormByte(s);
      // A width that does not fit the type would let field access run outside the record.
      int32_t fixed = FixedFieldWidth(type);
      if (type < DB_INT || type > DB_STR || (fixed ? width != fixed : width < 1)) Damaged();
      if (!AddField(name, type, width)) Damaged();  // a record wider than any game makes
    }
    int32_t r = FormInt(s);
    if (r < 0 || (width_ > 0 && r > s.Remaining() / width_)) Damaged();
    if (width_ == 0 && r > kMaxEmptyRecords) Damaged();  // records of no bytes: still bounded
    records_.reserve(size_t(r));
    for (int32_t i = 0; i < r; ++i) {
      auto rec = std::make_unique<uint8_t[]>(size_t(width_));
      if (width_ > 0) s.Read(rec.get(), width_);
      records_.push_back(std::move(rec));
    }
    int32_t rec_no = FormInt(s);
    rec_no_ = rec_no >= 0 && rec_no < RecordCount() ? rec_no : -1;
  } catch (...) {
    Clear();
    throw;
  }
}

}  // namespace mira
