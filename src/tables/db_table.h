// A data table: typed fields laid back to back in fixed-width records. Records are flat byte
// blocks, so reading or writing a field is an offset computation and a copy; the table keeps its
// record width so that appending a record allocates one block.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/stream.h"

namespace mira {

enum : uint8_t { DB_INT = 1, DB_FLOAT = 2, DB_BOOL = 3, DB_STR = 4 };

// Limits on what game data may declare: a record is at most 64 KiB, and a table read from a text
// file at most 256 MiB. Beyond them the data is damaged (or absurd), and the load fails instead
// of exhausting memory.
constexpr int32_t kMaxRecordWidth = 1 << 16;
constexpr int64_t kMaxTsvTableBytes = int64_t(1) << 28;
// Records of a table without fields take no bytes in a save; their count is held to this.
constexpr int32_t kMaxEmptyRecords = 1 << 20;

// Width of a field of a fixed-width type (0 for strings, whose width is their length + 1).
int32_t FixedFieldWidth(uint8_t type);

struct TDBField {
  int32_t width = 0;
  std::string name;
  uint8_t type = DB_STR;
  int32_t offset = 0;  // sum of the widths before it

  bool operator==(const TDBField& o) const { return width == o.width && name == o.name && type == o.type; }
};

// The criteria of a search: field names with the values to match, compared by the kind of the
// values as a whole.
struct TDBCriteria {
  std::vector<std::string> names;
  uint8_t kind = 0;  // kind of the values: 1 integer, 2 real, 3 boolean, 4 string, else none
  std::vector<int32_t> ints;
  std::vector<long double> floats;
  std::vector<uint8_t> bools;
  std::vector<std::string> strs;
  bool partial = false, ignore_case = false;
  bool every_record = false;  // names or values absent

  size_t ValueCount() const;
};

// Splits text into lines at CR, LF or CR LF; a break at the very end starts no further line.
std::vector<std::string> SplitTextLines(std::string_view text);

class TDBTable {
 public:
  TDBTable(std::string name, uint8_t status) : name_(std::move(name)), status_(status) {}

  const std::string& Name() const { return name_; }
  uint8_t Status() const { return status_; }
  uint8_t TableKind() const { return 0; }

  // Fields.
  int32_t FieldCount() const { return int32_t(fields_.size()); }
  const TDBField& Field(int32_t i) const { return fields_[size_t(i)]; }
  const std::vector<TDBField>& Fields() const { return fields_; }
  int32_t RecordWidth() const { return width_; }
  // The first field of that name ignoring ASCII letter case, or -1.
  int32_t IndexOfField(std::string_view name) const;
  // Appends a field; every record grows by its width at the end, the new bytes zero. False for
  // an unknown type, a width below 1 or a record that would grow beyond kMaxRecordWidth.
  bool AddField(std::string_view name, uint8_t type, int32_t width);

  // Records and the cursor.
  int32_t RecordCount() const { return int32_t(records_.size()); }
  int32_t RecNo() const { return rec_no_; }
  uint8_t* RecordAt(int32_t rec) { return records_[size_t(rec)].get(); }
  const uint8_t* RecordAt(int32_t rec) const { return records_[size_t(rec)].get(); }
  uint8_t* CurrentRecord() { return rec_no_ < 0 ? nullptr : RecordAt(rec_no_); }
  bool Append();
  bool Delete();
  bool First();
  bool Last();
  bool Next();
  bool Prior();
  bool SetRecNo(int32_t rec);

  // Field access in the current record by name: false for an unknown name or no current record.
  bool GetInt(std::string_view name, int32_t& out) const;
  bool SetInt(std::string_view name, int32_t v);
  bool GetFloat(std::string_view name, long double& out) const;
  bool SetFloat(std::string_view name, long double v);
  bool GetBool(std::string_view name, bool& out) const;
  bool SetBool(std::string_view name, bool v);
  bool GetStr(std::string_view name, std::string& out) const;
  bool SetStr(std::string_view name, std::string_view v);

  // Field access by record and field index, converting between the field's type and the value's
  // kind; false (nothing read or written) for an index out of range.
  bool ReadInt(int32_t rec, int32_t field, int32_t& out) const;
  bool WriteInt(int32_t rec, int32_t field, int32_t v);
  bool ReadFloat(int32_t rec, int32_t field, long double& out) const;
  bool WriteFloat(int32_t rec, int32_t field, long double v);
  bool ReadBool(int32_t rec, int32_t field, bool& out) const;
  bool WriteBool(int32_t rec, int32_t field, bool v);
  bool ReadStr(int32_t rec, int32_t field, std::string& out) const;
  bool WriteStr(int32_t rec, int32_t field, std::string_view v);

  // Indexes of the records that meet the criteria, in order.
  std::vector<int32_t> Find(const TDBCriteria& c) const;
  // Reorders the records by the named fields (see db_sort.cpp for the key rules).
  void Sort(const std::vector<std::string>& names, const std::vector<bool>& descending);
  // Replaces fields and records from the lines of a tab-separated text.
  bool LoadFromTsv(const std::vector<std::string>& lines);

  void Clear();         // fields, records, cursor
  void ClearRecords();  // records and cursor; fields stay

  // The table form of save files. Damaged data raises EDataError and leaves the table empty.
  void SaveToStream(TStream& s) const;
  void LoadFromStream(TStream& s);

 private:
  bool InRange(int32_t rec, int32_t field) const {
    return rec >= 0 && rec < RecordCount() && field >= 0 && field < FieldCount();
  }
  int32_t CurrentField(std::string_view name) const;  // field index, -1 without a record
  bool Matches(int32_t rec, const TDBCriteria& c, const std::vector<int32_t>& fields) const;

  std::string name_;
  uint8_t status_;
  std::vector<TDBField> fields_;
  int32_t width_ = 0;
  std::vector<std::unique_ptr<uint8_t[]>> records_;
  int32_t rec_no_ = -1;
};

}  // namespace mira
