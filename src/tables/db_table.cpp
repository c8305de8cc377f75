/*
 * Stores the table's records as flat zero-filled byte blocks, one for each record and each
 * RecordWidth bytes long, with every field at a fixed offset inside it. AddField grows every
 * existing block. The cursor methods move rec_no_ between -1 (no current record) and the last
 * index. The by-name accessors turn a name into a field index and pass the cursor to the indexed
 * Read and Write methods, which check both indexes before touching a block. Find resolves the
 * criteria's names once, then tests each record with Matches.
 */
#include "tables/db_table.h"

#include <cstring>

#include "common/cp932.h"
#include "tables/db_field_value.h"

namespace mira {

// Zero marks strings and unknown types alike; the stream loader demands an exact width only when
// this is nonzero.
int32_t FixedFieldWidth(uint8_t type) {
  switch (type) {
    case DB_INT: return 4;
    case DB_FLOAT: return 10;
    case DB_BOOL: return 1;
    default: return 0;
  }
}

// Only the vector that kind selects is counted; Find pairs names with at most this many values.
size_t TDBCriteria::ValueCount() const {
  switch (kind) {
    case DB_INT: return ints.size();
    case DB_FLOAT: return floats.size();
    case DB_BOOL: return bools.size();
    case DB_STR: return strs.size();
    default: return 0;
  }
}

int32_t TDBTable::IndexOfField(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (SameText(fields_[i].name, name)) return int32_t(i);
  return -1;
}

bool TDBTable::AddField(std::string_view name, uint8_t type, int32_t width) {
  // The limit is tested as width > kMaxRecordWidth - width_, so the sum is never formed and cannot
  // overflow; with width_ 65000 a field of 600 is refused, since 600 > 536.
  if (type < DB_INT || type > DB_STR || width < 1 || width > kMaxRecordWidth - width_) return false;
  for (auto& rec : records_) {
    // Every record is copied into a longer block: old bytes keep their offsets, and the new
    // field's bytes start at zero.
    auto grown = std::make_unique<uint8_t[]>(size_t(width_ + width));  // zeroed
    std::memcpy(grown.get(), rec.get(), size_t(width_));
    rec = std::move(grown);
  }
  TDBField f;
  f.width = width;
  f.name.assign(name);
  f.type = type;
  f.offset = width_;
  fields_.push_back(std::move(f));
  width_ += width;
  return true;
}

bool TDBTable::Append() {
  // The new block becomes the current record, so Set calls that follow fill it in.
  records_.push_back(std::make_unique<uint8_t[]>(size_t(width_)));
  rec_no_ = RecordCount() - 1;
  return true;
}

bool TDBTable::Delete() {
  // Without a current record nothing is deleted. With three records and the cursor on 2, the
  // cursor moves to 1; deleting the only record leaves it at -1.
  if (rec_no_ < 0) return false;
  records_.erase(records_.begin() + rec_no_);
  // The next record takes the deleted one's number; after the last, the new last is current.
  if (rec_no_ >= RecordCount()) rec_no_ = RecordCount() - 1;
  return true;
}

bool TDBTable::First() {
  if (records_.empty()) return false;
  rec_no_ = 0;
  return true;
}

bool TDBTable::Last() {
  if (records_.empty()) return false;
  rec_no_ = RecordCount() - 1;
  return true;
}

bool TDBTable::Next() {
  // Fails without a cursor and on the last record, leaving the cursor where it was.
  if (rec_no_ < 0 || rec_no_ >= RecordCount() - 1) return false;
  ++rec_no_;
  return true;
}

bool TDBTable::Prior() {
  if (rec_no_ <= 0) return false;
  --rec_no_;
  return true;
}

bool TDBTable::SetRecNo(int32_t rec) {
  if (rec >= RecordCount()) return false;
  // Any negative number clears the cursor and still succeeds; only a number at or past the end
  // fails.
  rec_no_ = rec < 0 ? -1 : rec;
  return true;
}

// Returning -1 without a record makes InRange reject the access, so the by-name accessors need no
// check of their own.
int32_t TDBTable::CurrentField(std::string_view name) const { return rec_no_ < 0 ? -1 : IndexOfField(name); }

bool TDBTable::GetInt(std::string_view name, int32_t& out) const { return ReadInt(rec_no_, CurrentField(name), out); }
bool TDBTable::SetInt(std::string_view name, int32_t v) { return WriteInt(rec_no_, CurrentField(name), v); }
bool TDBTable::GetFloat(std::string_view name, long double& out) const {
  return ReadFloat(rec_no_, CurrentField(name), out);
}
bool TDBTable::SetFloat(std::string_view name, long double v) { return WriteFloat(rec_no_, CurrentField(name), v); }
bool TDBTable::GetBool(std::string_view name, bool& out) const { return ReadBool(rec_no_, CurrentField(name), out); }
bool TDBTable::SetBool(std::string_view name, bool v) { return WriteBool(rec_no_, CurrentField(name), v); }
bool TDBTable::GetStr(std::string_view name, std::string& out) const {
  return ReadStr(rec_no_, CurrentField(name), out);
}
bool TDBTable::SetStr(std::string_view name, std::string_view v) { return WriteStr(rec_no_, CurrentField(name), v); }

bool TDBTable::ReadInt(int32_t rec, int32_t field, int32_t& out) const {
  if (!InRange(rec, field)) return false;
  out = FieldInt(RecordAt(rec), Field(field));
  return true;
}
bool TDBTable::WriteInt(int32_t rec, int32_t field, int32_t v) {
  if (!InRange(rec, field)) return false;
  PutInt(RecordAt(rec), Field(field), v);
  return true;
}
bool TDBTable::ReadFloat(int32_t rec, int32_t field, long double& out) const {
  if (!InRange(rec, field)) return false;
  out = FieldFloat(RecordAt(rec), Field(field));
  return true;
}
bool TDBTable::WriteFloat(int32_t rec, int32_t field, long double v) {
  if (!InRange(rec, field)) return false;
  PutFloat(RecordAt(rec), Field(field), v);
  return true;
}
bool TDBTable::ReadBool(int32_t rec, int32_t field, bool& out) const {
  if (!InRange(rec, field)) return false;
  out = FieldBool(RecordAt(rec), Field(field));
  return true;
}
bool TDBTable::WriteBool(int32_t rec, int32_t field, bool v) {
  if (!InRange(rec, field)) return false;
  PutBool(RecordAt(rec), Field(field), v);
  return true;
}
bool TDBTable::ReadStr(int32_t rec, int32_t field, std::string& out) const {
  if (!InRange(rec, field)) return false;
  out = FieldStr(RecordAt(rec), Field(field));
  return true;
}
bool TDBTable::WriteStr(int32_t rec, int32_t field, std::string_view v) {
  if (!InRange(rec, field)) return false;
  PutStr(RecordAt(rec), Field(field), v);
  return true;
}

// fields[i] pairs with the i-th value of the kind's vector; Find builds at most ValueCount
// entries, so that index stays inside the vector. Every listed field must match, and an empty list
// passes every record.
bool TDBTable::Matches(int32_t rec, const TDBCriteria& c, const std::vector<int32_t>& fields) const {
  const uint8_t* r = RecordAt(rec);
  for (size_t i = 0; i < fields.size(); ++i) {
    const TDBField& f = Field(fields[i]);
    switch (c.kind) {
      case DB_INT:
        if (FieldInt(r, f) != c.ints[i]) return false;
        break;
      case DB_FLOAT:
        if (FieldFloat(r, f) != c.floats[i]) return false;
        break;
      case DB_BOOL:
        if (FieldBool(r, f) != (c.bools[i] != 0)) return false;
        break;
      case DB_STR: {
        std::string text = FieldStr(r, f);
        const std::string& wanted = c.strs[i];
        if (!c.partial) {
          if (c.ignore_case ? !SameText(text, wanted) : text != wanted) return false;
        } else if (text.empty()) {
          return false;  // an empty text occurs nowhere
        } else if (c.ignore_case ? UpperCase(wanted).find(UpperCase(text)) == std::string::npos
                                 : wanted.find(text) == std::string::npos) {
          return false;  // the field's text must occur inside the search value
        }
        break;
      }
      default: break;  // values of no comparable kind let every record pass
    }
  }
  return true;
}

std::vector<int32_t> TDBTable::Find(const TDBCriteria& c) const {
  std::vector<int32_t> out;
  if (c.every_record) {
    for (int32_t i = 0; i < RecordCount(); ++i) out.push_back(i);
    return out;
  }
  // Three names with two integer values compare only the first two names; the third is neither
  // looked up nor tested.
  size_t k = std::min(c.names.size(), c.ValueCount());  // values of no comparable kind count 0
  std::vector<int32_t> fields;
  for (size_t i = 0; i < k; ++i) {
    int32_t f = IndexOfField(c.names[i]);
    // A record that reaches an unknown field stops the search before it is added, so no record
    // can ever be added.
    if (f < 0) return out;
    fields.push_back(f);
  }
  for (int32_t rec = 0; rec < RecordCount(); ++rec)
    if (Matches(rec, c, fields)) out.push_back(rec);
  return out;
}

void TDBTable::Clear() {
  // Dropping the fields returns width_ to 0, so the next AddField starts at offset 0.
  fields_.clear();
  width_ = 0;
  ClearRecords();
}

void TDBTable::ClearRecords() {
  records_.clear();
  rec_no_ = -1;
}

}  // namespace mira
