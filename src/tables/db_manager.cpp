/*
 * Owns every table with the index of the current one, where current_ is -1 or a valid index. Each
 * lookup by name goes through IndexOfTable, so names are unique under SameText. Operations that
 * remove tables shift indexes, so they recompute current_ by name or reset it. SaveTables and
 * LoadTables handle only the tables of one status. LoadTables first drops that status's existing
 * tables, and on damaged data it drops everything it had loaded so far before rethrowing.
 */
#include "tables/db_manager.h"

#include <algorithm>
#include <cstring>

#include "common/cp932.h"
#include "common/error.h"
#include "data/encodings.h"

namespace mira {

int32_t TDBManager::CreateTable(std::string_view name, uint8_t status) {
  // Duplicates are rejected here, which keeps every table name unique ignoring letter case.
  if (name.empty() || IndexOfTable(name) >= 0) return -1;
  tables_.push_back(std::make_unique<TDBTable>(std::string(name), status));
  current_ = Count() - 1;
  return current_;
}

int32_t TDBManager::IndexOfTable(std::string_view name) const {
  for (size_t i = 0; i < tables_.size(); ++i)
    if (SameText(tables_[i]->Name(), name)) return int32_t(i);
  return -1;
}

TDBTable* TDBManager::FindTable(std::string_view name) const {
  int32_t i = IndexOfTable(name);
  return i < 0 ? nullptr : Table(i);
}

bool TDBManager::SetActive(std::string_view name) {
  int32_t i = IndexOfTable(name);
  if (i < 0) return false;
  current_ = i;
  return true;
}

bool TDBManager::DeleteTable(std::string_view name) {
  // The name is captured before the erase shifts indexes. E.g. with A, B, C and C current at 2,
  // deleting A finds C again at 1, while deleting C itself gives -1.
  std::string current = CurrentTable() ? CurrentTable()->Name() : std::string();
  int32_t i = IndexOfTable(name);
  if (i < 0) return false;
  tables_.erase(tables_.begin() + i);
  current_ = current.empty() ? -1 : IndexOfTable(current);
  return true;
}

bool TDBManager::LocateRecord(std::string_view table, const TDBCriteria& c, std::string_view field,
                              Located& out) const {
  TDBTable* t = FindTable(table);
  if (!t) return false;
  // Find returns the matching record indexes; only the first is used.
  std::vector<int32_t> matches = t->Find(c);
  if (matches.empty()) return false;
  int32_t f = t->IndexOfField(field);
  if (f < 0) return false;
  out = {t, matches[0], f};
  return true;
}

bool TDBManager::CopyRecordsTo(std::string_view target, const std::vector<int32_t>& matches) {
  TDBTable* from = CurrentTable();
  TDBTable* to = FindTable(target);
  // A target equal to the source is refused, because the Clear below would empty the source before
  // any record is copied.
  if (!from || !to || to == from) return false;
  to->Clear();
  for (const TDBField& f : from->Fields()) to->AddField(f.name, f.type, f.width);
  for (int32_t rec : matches) {
    to->Append();
    // The target's fields were just rebuilt from the source's, so both record widths agree and the
    // whole block can be copied.
    std::memcpy(to->CurrentRecord(), from->RecordAt(rec), size_t(from->RecordWidth()));
  }
  return true;
}

bool TDBManager::InsertRecordsFrom(std::string_view source, const std::vector<int32_t>& matches) {
  TDBTable* to = CurrentTable();
  TDBTable* from = FindTable(source);
  // Identical field lists mean identical record layouts, so each record is copied byte for byte.
  if (!to || !from || from->Fields() != to->Fields()) return false;
  for (int32_t rec : matches) {
    to->Append();  // may be the source itself: the matches were collected before
    std::memcpy(to->CurrentRecord(), from->RecordAt(rec), size_t(to->RecordWidth()));
  }
  return true;
}

void TDBManager::SaveTables(TStream& s, uint8_t status) const {
  StreamWriteInt(s, kFormatVersion);
  // The count covers only tables of the requested status, matching the loop that skips the others.
  int32_t n = int32_t(std::count_if(tables_.begin(), tables_.end(), [&](const auto& t) { return t->Status() == status; }));
  StreamWriteInt(s, n);
  for (const auto& t : tables_) {
    if (t->Status() != status) continue;
    uint8_t kind = t->TableKind();
    // One kind byte goes before each table; LoadTables reads it and discards it.
    s.Write(&kind, 1);
    t->SaveToStream(s);
  }
  // Only the game form ends with the current table's name, which is empty when none is current.
  if (status == 0) StreamWriteStr(s, CurrentTable() ? CurrentTable()->Name() : std::string());
}

void TDBManager::LoadTables(TStream& s, uint8_t status) {
  auto damaged = [] { return EDataError("テーブルのデータが壊れています"); };
  // Eight bytes cover the version and the table count.
  if (s.Remaining() < 8) throw damaged();
  StreamReadInt(s);  // the format version: any value is accepted
  std::erase_if(tables_, [&](const auto& t) { return t->Status() == status; });
  current_ = -1;
  try {
    int32_t count = StreamReadInt(s);
    // Each table takes at least its kind, name, status, field count, record count and index.
    if (count < 0 || count > s.Remaining() / 18) throw damaged();
    for (int32_t i = 0; i < count; ++i) {
      uint8_t kind = 0;
      if (s.Read(&kind, 1) != 1) throw damaged();
      auto table = std::make_unique<TDBTable>(std::string(), status);
      table->LoadFromStream(s);
      tables_.push_back(std::move(table));
      // Each loaded table becomes current in turn; in the game form the stored name decides
      // afterwards.
      current_ = Count() - 1;
    }
    if (status == 0) {
      if (s.Remaining() < 4) throw damaged();
      int32_t n = StreamReadInt(s);
      // The length is checked against the remaining bytes before allocating, and a negative length
      // reads as an empty name.
      if (n > s.Remaining()) throw damaged();
      std::string name(size_t(n > 0 ? n : 0), '\0');
      s.Read(name.data(), int64_t(name.size()));
      // A name that matches no loaded table leaves no table current.
      current_ = IndexOfTable(name);
    }
  } catch (const EDataError&) {
    // Half a set of tables is worse than none: drop what this form brought.
    std::erase_if(tables_, [&](const auto& t) { return t->Status() == status; });
    current_ = -1;
    throw;
  }
}

void TDBManager::ResetTables() {
  current_ = -1;
  // Status tables and their order are kept, but none stays current.
  std::erase_if(tables_, [](const auto& t) { return t->Status() == 0; });
}

void TDBManager::Clear() {
  // Tables of both statuses go.
  tables_.clear();
  current_ = -1;
}

}  // namespace mira
