// Every failed precondition gives the function's failure result (false, 0, 0.0 or "") and
// changes nothing; so does a call with fewer arguments than the function needs.
#include "tables/db_sys_funcs.h"

#include "data/file_manager.h"
#include "expr/param.h"
#include "expr/sys_func_man.h"
#include "tables/db_manager.h"

namespace mira {

namespace {

// The manager every function here works on. RegisterTableFuncs sets it, and it must be set before
// any call because Tables() dereferences it.
TDBManager* g_tables = nullptr;

TDBManager& Tables() { return *g_tables; }
TDBTable* Current() { return Tables().CurrentTable(); }

std::vector<std::string> Strings(const TCustomParam& v) {
  std::vector<std::string> out;
  for (int32_t i = 0, n = v.Count(); i < n; ++i) out.push_back(v.GetStrAt(i));
  return out;
}

// Criteria from the arguments fields, values, ignoreCase and partial at `first`; without fields
// or values every record matches.
TDBCriteria Criteria(TSysCall& c, int32_t first) {
  TDBCriteria k;
  // Without the values argument the fields argument is ignored too, and the criteria match every
  // record.
  if (!c.Has(first + 1)) {
    k.every_record = true;
    return k;
  }
  k.names = Strings(c.Arg(first));
  const TCustomParam& values = c.Arg(first + 1);
  // The values array's kind decides which list is filled. Any other kind leaves every list empty.
  k.kind = values.ValueKind();
  for (int32_t i = 0, n = values.Count(); i < n; ++i) {
    switch (k.kind) {
      case PT_INT: k.ints.push_back(values.GetIntAt(i)); break;
      case PT_FLOAT: k.floats.push_back(values.GetFloatAt(i)); break;
      case PT_BOOL: k.bools.push_back(values.GetBoolAt(i)); break;
      case PT_STR: k.strs.push_back(values.GetStrAt(i)); break;
      default: break;
    }
  }
  // ignoreCase and partial are optional and default to false.
  k.ignore_case = c.Has(first + 2) && c.Bool(first + 2);
  k.partial = c.Has(first + 3) && c.Bool(first + 3);
  return k;
}

void FnCreateTable(TSysCall& c) {
  // Needs name and flag; a true flag creates a status table (1), false a game table (0).
  c.dest.SetBool(c.Has(1) && Tables().CreateTable(c.Str(0), c.Bool(1) ? 1 : 0) >= 0);
}

void FnSetActive(TSysCall& c) { c.dest.SetBool(c.Has(0) && Tables().SetActive(c.Str(0))); }

void FnAddField(TSysCall& c) {
  TDBTable* t = Current();
  bool ok = false;
  if (t && c.Has(1)) {
    int32_t type = c.Int(1);
    int32_t length = c.Has(2) ? c.Int(2) : 0;
    // The types from DB_INT through DB_BOOL get their fixed width, and the length argument is
    // ignored for them.
    if (type >= DB_INT && type <= DB_BOOL) {
      ok = t->AddField(c.Str(0), uint8_t(type), FixedFieldWidth(uint8_t(type)));
    } else if (type == DB_STR && length >= 0 && length < kMaxRecordWidth) {
      // The width holds one extra byte for the terminating zero; e.g. length 8 gives width 9,
      // which holds 8 text bytes.
      ok = t->AddField(c.Str(0), DB_STR, length + 1);
    }
  }
  c.dest.SetBool(ok);
}

void FnSetRecNo(TSysCall& c) {
  TDBTable* t = Current();
  c.dest.SetBool(t && c.Has(0) && t->SetRecNo(c.Int(0)));
}

void FnInsert(TSysCall& c) {
  TDBTable* t = Current();
  if (!t) return c.dest.SetBool(false);
  t->Append();
  // The record index after Append is taken as the new record.
  int32_t rec = t->RecNo();
  // Argument i goes to field i: extra arguments are ignored, and fields past the last argument
  // keep what Append gave them.
  for (int32_t i = 0; i < c.Argc() && i < t->FieldCount(); ++i) {
    const TCustomParam& a = c.Arg(i);
    switch (a.ValueKind()) {
      case PT_INT: t->WriteInt(rec, i, a.AsInt()); break;
      case PT_FLOAT: t->WriteFloat(rec, i, a.AsFloat()); break;
      case PT_BOOL: t->WriteBool(rec, i, a.AsBool()); break;
      case PT_STR: t->WriteStr(rec, i, a.AsString()); break;
      default: break;
    }
  }
  c.dest.SetBool(true);
}

void FnDelete(TSysCall& c) {
  TDBTable* t = Current();
  c.dest.SetBool(t && t->Delete());
}

void FnGetInt(TSysCall& c) {
  int32_t v = 0;
  TDBTable* t = Current();
  // The value is forced back to 0 on any failure, whatever GetInt may have written to v.
  if (!(t && c.Has(0) && t->GetInt(c.Str(0), v))) v = 0;
  c.dest.SetInt(v);
}
void FnSetInt(TSysCall& c) {
  TDBTable* t = Current();
  // Has(1) implies the name at 0 is present too.
  c.dest.SetBool(t && c.Has(1) && t->SetInt(c.Str(0), c.Int(1)));
}
void FnGetFloat(TSysCall& c) {
  long double v = 0;
  TDBTable* t = Current();
  if (!(t && c.Has(0) && t->GetFloat(c.Str(0), v))) v = 0;
  c.dest.SetFloat(v);
}
void FnSetFloat(TSysCall& c) {
  TDBTable* t = Current();
  c.dest.SetBool(t && c.Has(1) && t->SetFloat(c.Str(0), c.Float(1)));
}
void FnGetBool(TSysCall& c) {
  bool v = false;
  TDBTable* t = Current();
  if (!(t && c.Has(0) && t->GetBool(c.Str(0), v))) v = false;
  c.dest.SetBool(v);
}
void FnSetBool(TSysCall& c) {
  TDBTable* t = Current();
  c.dest.SetBool(t && c.Has(1) && t->SetBool(c.Str(0), c.Bool(1)));
}
void FnGetStr(TSysCall& c) {
  std::string v;
  TDBTable* t = Current();
  if (!(t && c.Has(0) && t->GetStr(c.Str(0), v))) v.clear();
  c.dest.SetString(v);
}
void FnSetStr(TSysCall& c) {
  TDBTable* t = Current();
  c.dest.SetBool(t && c.Has(1) && t->SetStr(c.Str(0), c.Str(1)));
}

void FnRecordCount(TSysCall& c) {
  // Without a name the current table is counted. -1 means no table was found, which differs from
  // an empty table's 0.
  TDBTable* t = c.Has(0) ? Tables().FindTable(c.Str(0)) : Current();
  c.dest.SetInt(t ? t->RecordCount() : -1);
}

void FnFindFirst(TSysCall& c) { c.dest.SetBool(Current() && Current()->First()); }
void FnFindLast(TSysCall& c) { c.dest.SetBool(Current() && Current()->Last()); }
void FnFindNext(TSysCall& c) { c.dest.SetBool(Current() && Current()->Next()); }
void FnFindPrior(TSysCall& c) { c.dest.SetBool(Current() && Current()->Prior()); }

void FnLocate(TSysCall& c) {
  TDBTable* t = Current();
  if (!t || !c.Has(1)) return c.dest.SetBool(false);
  // Arguments 0 to 3 are fields, values, ignoreCase and partial. A match moves the record position
  // to the first match; no match leaves the position alone.
  std::vector<int32_t> matches = t->Find(Criteria(c, 0));
  if (matches.empty()) return c.dest.SetBool(false);
  t->SetRecNo(matches[0]);
  c.dest.SetBool(true);
}

void FnLoadTsvFile(TSysCall& c) {
  TDBTable* t = Current();
  if (!t || !c.Has(0)) return c.dest.SetBool(false);
  std::string name = c.Str(0);
  TVrFileManager& files = c.man.Files();
  // A missing or empty file fails before any parsing; otherwise LoadFromTsv's own result is
  // returned.
  if (!files.Exists(name)) return c.dest.SetBool(false);
  TMemoryStream data;
  files.LoadFile(data, name);
  if (data.GetSize() == 0) return c.dest.SetBool(false);
  c.dest.SetBool(t->LoadFromTsv(SplitTextLines(data.View())));
}

// 108 to 115: (table, fields, values, ignoreCase, partial, field, value), all required.
bool Locate(TSysCall& c, TDBManager::Located& at) {
  // Has(6) requires all seven arguments: the table name at 0, the criteria at 1 to 4 and the field
  // name at 5.
  return c.Has(6) && Tables().LocateRecord(c.Str(0), Criteria(c, 1), c.Str(5), at);
}

void FnDirectGetInt(TSysCall& c) {
  TDBManager::Located at;
  int32_t v = 0;
  // Argument 6 is the fallback on failure. E.g. DBDirectGetInt("items", ["id"], [3], false, false,
  // "count", -1) gives -1 when no record has id 3.
  if (!(Locate(c, at) && at.table->ReadInt(at.rec, at.field, v))) v = c.Has(6) ? c.Int(6) : 0;
  c.dest.SetInt(v);
}
void FnDirectSetInt(TSysCall& c) {
  TDBManager::Located at;
  // The && means argument 6 is read only after a record and field were found.
  c.dest.SetBool(Locate(c, at) && at.table->WriteInt(at.rec, at.field, c.Int(6)));
}
void FnDirectGetFloat(TSysCall& c) {
  TDBManager::Located at;
  long double v = 0;
  if (!(Locate(c, at) && at.table->ReadFloat(at.rec, at.field, v))) v = c.Has(6) ? c.Float(6) : 0;
  c.dest.SetFloat(v);
}
void FnDirectSetFloat(TSysCall& c) {
  TDBManager::Located at;
  c.dest.SetBool(Locate(c, at) && at.table->WriteFloat(at.rec, at.field, c.Float(6)));
}
void FnDirectGetBool(TSysCall& c) {
  TDBManager::Located at;
  bool v = false;
  if (!(Locate(c, at) && at.table->ReadBool(at.rec, at.field, v))) v = c.Has(6) && c.Bool(6);
  c.dest.SetBool(v);
}
void FnDirectSetBool(TSysCall& c) {
  TDBManager::Located at;
  c.dest.SetBool(Locate(c, at) && at.table->WriteBool(at.rec, at.field, c.Bool(6)));
}
void FnDirectGetStr(TSysCall& c) {
  TDBManager::Located at;
  std::string v;
  if (!(Locate(c, at) && at.table->ReadStr(at.rec, at.field, v))) v = c.Has(6) ? c.Str(6) : std::string();
  c.dest.SetString(v);
}
void FnDirectSetStr(TSysCall& c) {
  TDBManager::Located at;
  c.dest.SetBool(Locate(c, at) && at.table->WriteStr(at.rec, at.field, c.Str(6)));
}

void FnCopyTable(TSysCall& c) {
  TDBTable* t = Current();
  if (!t || !c.Has(0)) return c.dest.SetBool(false);
  // The current table is the source, and criteria start at argument 1, so without values every
  // record is copied.
  c.dest.SetBool(Tables().CopyRecordsTo(c.Str(0), t->Find(Criteria(c, 1))));
}

void FnDeleteTable(TSysCall& c) {
  // With a name that table is deleted; without one the current table is.
  if (c.Has(0)) return c.dest.SetBool(Tables().DeleteTable(c.Str(0)));
  TDBTable* t = Current();
  c.dest.SetBool(t && Tables().DeleteTable(t->Name()));
}

void FnInsertTable(TSysCall& c) {
  TDBTable* source = c.Has(0) ? Tables().FindTable(c.Str(0)) : nullptr;
  if (!Current() || !source) return c.dest.SetBool(false);
  // The matches index the source, and they are appended to the current table.
  c.dest.SetBool(Tables().InsertRecordsFrom(c.Str(0), source->Find(Criteria(c, 1))));
}

void FnCopy(TSysCall& c) {
  TDBTable* t = Current();
  TDBTable* target = c.Has(0) ? Tables().FindTable(c.Str(0)) : nullptr;
  // Needs a current record and a target whose fields equal the current table's, so the record
  // width fits.
  if (!t || t->RecNo() < 0 || !target || target->Fields() != t->Fields()) return c.dest.SetBool(false);
  const uint8_t* from = t->CurrentRecord();  // record blocks stay where they are on append
  target->Append();
  // The copy is as wide as the current table's record.
  std::copy(from, from + t->RecordWidth(), target->CurrentRecord());
  c.dest.SetBool(true);
}

// Removes every table of both statuses and writes no result.
void FnClearTable(TSysCall&) { Tables().Clear(); }

void FnSort(TSysCall& c) {
  TDBTable* t = Current();
  if (!t || !c.Has(1)) return c.dest.SetBool(false);
  std::vector<bool> descending;
  const TCustomParam& d = c.Arg(1);
  // One descending flag per key name. Sort uses only as many keys as the shorter of the two lists
  // and skips unknown field names.
  for (int32_t i = 0, n = d.Count(); i < n; ++i) descending.push_back(d.GetBoolAt(i));
  t->Sort(Strings(c.Arg(0)), descending);
  c.dest.SetBool(true);
}

void FnGetActive(TSysCall& c) { c.dest.SetString(Current() ? Current()->Name() : std::string()); }
// -1 when no table is current.
void FnGetRecNo(TSysCall& c) { c.dest.SetInt(Current() ? Current()->RecNo() : -1); }

void FnClearRecord(TSysCall& c) {
  // Without a name the current table is cleared; the result says whether a table was found.
  TDBTable* t = c.Has(0) ? Tables().FindTable(c.Str(0)) : Current();
  if (t) t->ClearRecords();
  c.dest.SetBool(t != nullptr);
}

}  // namespace

// Stores the manager globally, so a later call points every function at the new manager. Ids 87 to
// 124 are registered one per function.
void RegisterTableFuncs(TSysFuncMan& m, TDBManager& tables) {
  g_tables = &tables;
  m.Register(87, {"DBCreateTable", PT_BOOL, FnCreateTable});
  m.Register(88, {"DBSetActive", PT_BOOL, FnSetActive});
  m.Register(89, {"DBAddField", PT_BOOL, FnAddField});
  m.Register(90, {"DBSetRecNo", PT_BOOL, FnSetRecNo});
  m.Register(91, {"DBInsert", PT_BOOL, FnInsert});
  m.Register(92, {"DBDelete", PT_BOOL, FnDelete});
  m.Register(93, {"DBGetInt", PT_INT, FnGetInt});
  m.Register(94, {"DBSetInt", PT_BOOL, FnSetInt});
  m.Register(95, {"DBGetFloat", PT_FLOAT, FnGetFloat});
  m.Register(96, {"DBSetFloat", PT_BOOL, FnSetFloat});
  m.Register(97, {"DBGetBool", PT_BOOL, FnGetBool});
  m.Register(98, {"DBSetBool", PT_BOOL, FnSetBool});
  m.Register(99, {"DBGetStr", PT_STR, FnGetStr});
  m.Register(100, {"DBSetStr", PT_BOOL, FnSetStr});
  m.Register(101, {"DBRecordCount", PT_INT, FnRecordCount});
  m.Register(102, {"DBFindFirst", PT_BOOL, FnFindFirst});
  m.Register(103, {"DBFindLast", PT_BOOL, FnFindLast});
  m.Register(104, {"DBFindNext", PT_BOOL, FnFindNext});
  m.Register(105, {"DBFindPrior", PT_BOOL, FnFindPrior});
  m.Register(106, {"DBLocate", PT_BOOL, FnLocate});
  m.Register(107, {"DBLoadTsvFile", PT_BOOL, FnLoadTsvFile});
  m.Register(108, {"DBDirectGetInt", PT_INT, FnDirectGetInt});
  m.Register(109, {"DBDirectSetInt", PT_BOOL, FnDirectSetInt});
  m.Register(110, {"DBDirectGetFloat", PT_FLOAT, FnDirectGetFloat});
  m.Register(111, {"DBDirectSetFloat", PT_BOOL, FnDirectSetFloat});
  m.Register(112, {"DBDirectGetBool", PT_BOOL, FnDirectGetBool});
  m.Register(113, {"DBDirectSetBool", PT_BOOL, FnDirectSetBool});
  m.Register(114, {"DBDirectGetStr", PT_STR, FnDirectGetStr});
  m.Register(115, {"DBDirectSetStr", PT_BOOL, FnDirectSetStr});
  m.Register(116, {"DBCopyTable", PT_BOOL, FnCopyTable});
  m.Register(117, {"DBDeleteTable", PT_BOOL, FnDeleteTable});
  m.Register(118, {"DBInsertTable", PT_BOOL, FnInsertTable});
  m.Register(119, {"DBCopy", PT_BOOL, FnCopy});
  m.Register(120, {"DBClearTable", PT_INT, FnClearTable});
  m.Register(121, {"DBSort", PT_BOOL, FnSort});
  m.Register(122, {"DBGetActive", PT_STR, FnGetActive});
  m.Register(123, {"DBGetRecNo", PT_INT, FnGetRecNo});
  m.Register(124, {"DBClearRecord", PT_BOOL, FnClearRecord});
}

}  // namespace mira
