// The data tables as scripts reach them: through the system functions, with argument values.
#include <gtest/gtest.h>

#include "common/error.h"
#include "expr/param.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"
#include "support/temp_dir.h"
#include "data/file_manager.h"
#include "tables/db_manager.h"
#include "tables/db_sys_funcs.h"

namespace mira {
namespace {

using Value = std::unique_ptr<TCustomParam>;

Value I(int32_t v) {
  auto p = std::make_unique<TParamInt>();
  p->SetInt(v);
  return p;
}
Value F(long double v) {
  auto p = std::make_unique<TParamFloat>();
  p->SetFloat(v);
  return p;
}
Value B(bool v) {
  auto p = std::make_unique<TParamFlag>();
  p->SetBool(v);
  return p;
}
Value S(std::string v) {
  auto p = std::make_unique<TParamStr>();
  p->SetString(v);
  return p;
}
template <typename T, typename E>
Value Array(const std::vector<E>& items) {
  auto p = std::make_unique<T>();
  p->SetDims({int32_t(items.size())});
  for (size_t i = 0; i < items.size(); ++i) p->Items()[i] = items[i];
  return p;
}
Value SA(const std::vector<std::string>& v) { return Array<TParamStr>(v); }
Value IA(const std::vector<int32_t>& v) { return Array<TParamInt>(v); }
Value BA(const std::vector<uint8_t>& v) { return Array<TParamFlag>(v); }

enum Fn {
  kCreate = 87, kSetActive, kAddField, kSetRecNo, kInsert, kDelete, kGetInt, kSetInt, kGetFloat, kSetFloat,
  kGetBool, kSetBool, kGetStr, kSetStr, kRecordCount, kFirst, kLast, kNext, kPrior, kLocate, kLoadTsv,
  kDirectGetInt, kDirectSetInt, kDirectGetFloat, kDirectSetFloat, kDirectGetBool, kDirectSetBool,
  kDirectGetStr, kDirectSetStr, kCopyTable, kDeleteTable, kInsertTable, kCopy, kClearTable, kSort,
  kGetActive, kGetRecNo, kClearRecord
};

class Tables : public ::testing::Test {
 protected:
  Tables() { RegisterTableFuncs(man, db); }

  template <typename... A>
  Value Call(int no, A... args) {
    TOperandList list;
    (list.push_back(std::move(args)), ...);
    Value dest;
    switch (man.Entry(no)->result_kind) {
      case PT_FLOAT: dest = std::make_unique<TParamFloat>(); break;
      case PT_BOOL: dest = std::make_unique<TParamFlag>(); break;
      case PT_STR: dest = std::make_unique<TParamStr>(); break;
      default: dest = std::make_unique<TParamInt>(); break;
    }
    man.Call(*dest, no, list);
    return dest;
  }
  template <typename... A>
  bool Ok(int no, A... args) {
    return Call(no, std::move(args)...)->AsBool();
  }

  // A table "t" with fields n (int), r (real), f (bool), s (string of length 10).
  void MakeTable() {
    ASSERT_TRUE(Ok(kCreate, S("t"), B(false)));
    ASSERT_TRUE(Ok(kAddField, S("n"), I(1)));
    ASSERT_TRUE(Ok(kAddField, S("r"), I(2)));
    ASSERT_TRUE(Ok(kAddField, S("f"), I(3)));
    ASSERT_TRUE(Ok(kAddField, S("s"), I(4), I(10)));
  }
  // A table of one string field "name" holding `names`, one record each.
  void Names(const char* table, const std::vector<std::string>& names) {
    Ok(kCreate, S(table), B(false));
    Ok(kAddField, S("name"), I(4), I(20));
    for (const auto& n : names) Ok(kInsert, S(n));
  }

  TParamCollection vars;
  TSysFuncMan man{vars};
  TDBManager db;
};

TEST_F(Tables, FieldConversionsBothWays) {
  MakeTable();
  ASSERT_TRUE(Ok(kInsert));
  struct Case {
    const char* field;
    std::function<Value()> write;  // the value given to the matching DBSet function
    int set_fn;
    int get_fn;
    std::string expected;  // the read result as text
  };
  const Case cases[] = {
      {"n", [] { return F(2.5L); }, kSetFloat, kGetInt, "2"},   // halves round to even
      {"n", [] { return F(3.5L); }, kSetFloat, kGetInt, "4"},
      {"n", [] { return S("$1F"); }, kSetStr, kGetInt, "31"},
      {"n", [] { return S("x"); }, kSetStr, kGetInt, "0"},
      {"n", [] { return I(-12); }, kSetInt, kGetStr, "-12"},
      {"r", [] { return F(-1.5L); }, kSetFloat, kGetInt, "-2"},
      {"r", [] { return F(1e20L); }, kSetFloat, kGetStr, "1E20"},
      {"r", [] { return S("0.25"); }, kSetStr, kGetFloat, "0.25"},
      {"f", [] { return S("true"); }, kSetStr, kGetBool, "FALSE"},
      {"f", [] { return S("TRUE"); }, kSetStr, kGetStr, "TRUE"},
      {"f", [] { return I(7); }, kSetInt, kGetInt, "1"},
      {"f", [] { return F(0.0L); }, kSetFloat, kGetStr, "FALSE"},
      {"s", [] { return S("0123456789ABCDE"); }, kSetStr, kGetStr, "0123456789"},  // its first 10 bytes
      {"s", [] { return F(1.5e-7L); }, kSetFloat, kGetStr, "1.5E-7"},
      {"s", [] { return B(true); }, kSetBool, kGetBool, "TRUE"},
      {"s", [] { return S("42"); }, kSetStr, kGetInt, "42"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Ok(c.set_fn, S(c.field), c.write())) << c.field << " " << c.expected;
    EXPECT_EQ(Call(c.get_fn, S(c.field))->AsString(), c.expected) << c.field;
  }
  // A shorter text leaves the bytes behind its zero as they were, but reads only up to the zero.
  EXPECT_TRUE(Ok(kSetStr, S("s"), S("ab")));
  EXPECT_EQ(Call(kGetStr, S("s"))->AsString(), "ab");
  // Unknown fields fail with the failure results.
  EXPECT_EQ(Call(kGetInt, S("nope"))->AsInt(), 0);
  EXPECT_EQ(Call(kGetStr, S("nope"))->AsString(), "");
  EXPECT_FALSE(Ok(kSetInt, S("nope"), I(1)));
}

TEST_F(Tables, TablesFieldsAndTheRecordCursor) {
  EXPECT_FALSE(Ok(kAddField, S("x"), I(1)));  // no current table
  EXPECT_EQ(Call(kRecordCount)->AsInt(), -1);
  EXPECT_EQ(Call(kGetRecNo)->AsInt(), -1);
  MakeTable();
  EXPECT_FALSE(Ok(kCreate, S("T"), B(true)));  // names differ only in case
  EXPECT_FALSE(Ok(kCreate, S(""), B(true)));
  EXPECT_FALSE(Ok(kAddField, S("x"), I(5)));
  EXPECT_FALSE(Ok(kAddField, S("x"), I(4), I(-1)));  // a negative string length is refused
  EXPECT_FALSE(Ok(kAddField, S("x")));               // too few arguments

  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Ok(kInsert, I(i * 10), F(i + 0.5L), B(i == 1), S("r" + std::to_string(i)), I(99)));
  }
  EXPECT_EQ(Call(kGetRecNo)->AsInt(), 2);
  EXPECT_EQ(Call(kGetStr, S("S"))->AsString(), "r2");  // field names ignore case

  // Adding a field to a table with records gives every record the zero value.
  ASSERT_TRUE(Ok(kAddField, S("late"), I(4), I(5)));
  EXPECT_EQ(Call(kGetStr, S("late"))->AsString(), "");
  EXPECT_EQ(Call(kGetInt, S("n"))->AsInt(), 20);

  EXPECT_FALSE(Ok(kSetRecNo, I(3)));  // = RecordCount: refused, cursor kept
  EXPECT_EQ(Call(kGetRecNo)->AsInt(), 2);
  EXPECT_FALSE(Ok(kNext));
  EXPECT_TRUE(Ok(kPrior));
  EXPECT_TRUE(Ok(kFirst));
  EXPECT_FALSE(Ok(kPrior));
  EXPECT_TRUE(Ok(kSetRecNo, I(-5)));  // no record current
  EXPECT_EQ(Call(kGetRecNo)->AsInt(), -1);
  EXPECT_EQ(Call(kGetInt, S("n"))->AsInt(), 0);
  EXPECT_FALSE(Ok(kSetInt, S("n"), I(1)));
  EXPECT_FALSE(Ok(kNext));
  EXPECT_FALSE(Ok(kDelete));

  // Deleting: the next record takes the number; deleting the last makes the new last current.
  ASSERT_TRUE(Ok(kSetRecNo, I(1)));
  ASSERT_TRUE(Ok(kDelete));
  EXPECT_EQ(Call(kGetRecNo)->AsInt(), 1);
  EXPECT_EQ(Call(kGetInt, S("n"))->AsInt(), 20);
  ASSERT_TRUE(Ok(kDelete));
  EXPECT_EQ(Call(kGetRecNo)->AsInt(), 0);
  ASSERT_TRUE(Ok(kDelete));
  EXPECT_EQ(Call(kGetRecNo)->AsInt(), -1);
  EXPECT_EQ(Call(kRecordCount, S("t"))->AsInt(), 0);
  EXPECT_EQ(Call(kRecordCount, S("none"))->AsInt(), -1);
}

TEST_F(Tables, LocateRules) {
  Names("fruit", {"apple", "Pineapple", "pineapple", ""});
  struct Case {
    std::string value;
    bool ignore_case, partial;
    int32_t found;  // record made current, -1: not found
  };
  const Case cases[] = {
      {"apple", false, false, 0},     {"APPLE", false, false, -1}, {"APPLE", true, false, 0},
      {"pineapple", false, true, 0},  // the field's text occurs inside the search value
      {"apple", false, true, 0},      {"appl", false, true, -1},   // not the other way round
      {"PINEAPPLE!", true, true, 0},  {"pineapple", false, false, 2},
      {"x", false, true, -1},         // an empty field text occurs nowhere
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Ok(kSetRecNo, I(3)));
    bool ok = Ok(kLocate, S("name"), S(c.value), B(c.ignore_case), B(c.partial));
    EXPECT_EQ(ok, c.found >= 0) << c.value;
    EXPECT_EQ(Call(kGetRecNo)->AsInt(), c.found >= 0 ? c.found : 3) << c.value;
  }
  EXPECT_FALSE(Ok(kLocate, SA({"name", "missing"}), SA({"apple", "x"})));  // an unknown field
  EXPECT_TRUE(Ok(kLocate, SA({"name"}), IA({0})));  // "apple" reads as the integer 0
  EXPECT_FALSE(Ok(kLocate, S("name")));             // too few arguments

  // Direct access: locate in a named table without touching the cursor.
  Ok(kSetRecNo, I(3));
  EXPECT_EQ(Call(kDirectGetStr, S("fruit"), S("name"), S("APPLE"), B(true), B(false), S("name"), S("d"))->AsString(),
            "apple");
  EXPECT_EQ(Call(kDirectGetStr, S("fruit"), S("name"), S("kiwi"), B(true), B(false), S("name"), S("d"))->AsString(),
            "d");
  EXPECT_EQ(Call(kDirectGetInt, S("fruit"), S("name"), S("apple"), B(false), B(false), S("bad"), I(-7))->AsInt(), -7);
  EXPECT_TRUE(Ok(kDirectSetStr, S("fruit"), S("name"), S("apple"), B(false), B(false), S("name"), S("kiwi")));
  EXPECT_FALSE(Ok(kDirectSetStr, S("fruit"), S("name"), S("apple"), B(false), B(false), S("name")));  // 6 args
  EXPECT_EQ(Call(kGetRecNo)->AsInt(), 3);
  Ok(kFirst);
  EXPECT_EQ(Call(kGetStr, S("name"))->AsString(), "kiwi");
}

TEST_F(Tables, SortKeys) {
  Ok(kCreate, S("t"), B(false));
  Ok(kAddField, S("n"), I(1));
  Ok(kAddField, S("s"), I(4), I(8));
  for (auto [n, s] : std::vector<std::pair<int, const char*>>{{2, "b"}, {1, "a"}, {3, "ab"}, {1, "B"}})
    Ok(kInsert, I(n), S(s));
  auto order = [&] {
    std::string out;
    Ok(kFirst);
    do out += Call(kGetStr, S("s"))->AsString() + ","; while (Ok(kNext));
    return out;
  };
  ASSERT_TRUE(Ok(kSort, SA({"s"}), BA({1})));  // a descending flag on a string key is not applied
  EXPECT_EQ(order(), "B,a,ab,b,");
  ASSERT_TRUE(Ok(kSort, SA({"n", "s"}), BA({1, 0})));  // integer key descending, then by text
  EXPECT_EQ(order(), "ab,b,B,a,");
  ASSERT_TRUE(Ok(kSort, SA({"missing", "n"}), BA({0, 0})));  // unknown keys are skipped
  EXPECT_EQ(Call(kGetInt, S("n"))->AsInt(), 3);  // cursor number kept: the last record
  EXPECT_FALSE(Ok(kSort, SA({"n"})));
}

TEST_F(Tables, SortRealsAndBooleans) {
  Ok(kCreate, S("t"), B(false));
  Ok(kAddField, S("r"), I(2));
  Ok(kAddField, S("f"), I(3));
  for (long double x : {2.5L, -1e30L, 0.0L, -0.0L, -2.25L, 1e-4000L, 1e4000L, -3.0L}) Ok(kInsert, F(x), B(x > 0));
  auto order = [&](const char* field) {
    std::string out;
    Ok(kFirst);
    do out += Call(kGetStr, S(field))->AsString() + ","; while (Ok(kNext));
    return out;
  };
  ASSERT_TRUE(Ok(kSort, SA({"r"}), BA({0})));
  EXPECT_EQ(order("r"), "-1E30,-3,-2.25,0,0,1E-4000,2.5,1E4000,");
  ASSERT_TRUE(Ok(kSort, SA({"r"}), BA({1})));
  EXPECT_EQ(order("r"), "1E4000,2.5,1E-4000,0,0,-2.25,-3,-1E30,");
  ASSERT_TRUE(Ok(kSort, SA({"f", "r"}), BA({1, 0})));  // booleans ignore the descending flag
  EXPECT_EQ(order("r"), "-1E30,-3,-2.25,0,0,1E-4000,2.5,1E4000,");
  EXPECT_EQ(order("f"), "FALSE,FALSE,FALSE,FALSE,FALSE,TRUE,TRUE,TRUE,");
}

TEST_F(Tables, CopyInsertAndDelete) {
  Names("a", {"x", "y", "z"});
  Ok(kCreate, S("b"), B(false));
  Ok(kAddField, S("other"), I(1));
  Ok(kInsert, I(5));
  Ok(kSetActive, S("a"));
  ASSERT_TRUE(Ok(kCopyTable, S("b"), S("name"), S("y")));
  ASSERT_TRUE(Ok(kSetActive, S("b")));
  EXPECT_EQ(Call(kRecordCount)->AsInt(), 1);
  EXPECT_EQ(Call(kGetStr, S("name"))->AsString(), "y");
  EXPECT_EQ(Call(kGetStr, S("other"))->AsString(), "");  // the target took the source's fields only
  EXPECT_FALSE(Ok(kCopyTable, S("b")));                   // into the current table itself

  ASSERT_TRUE(Ok(kInsertTable, S("a")));                   // every record
  ASSERT_TRUE(Ok(kInsertTable, S("b"), S("name"), S("y")));  // from itself: each match once
  EXPECT_EQ(Call(kRecordCount)->AsInt(), 6);
  ASSERT_TRUE(Ok(kSetActive, S("a")));
  ASSERT_TRUE(Ok(kSetRecNo, I(2)));
  ASSERT_TRUE(Ok(kCopy, S("b")));
  EXPECT_EQ(Call(kRecordCount, S("b"))->AsInt(), 7);

  Ok(kCreate, S("c"), B(false));
  Ok(kAddField, S("NAME"), I(4), I(20));  // fields differ in letter case: not identical
  EXPECT_FALSE(Ok(kInsertTable, S("a")));
  Ok(kSetActive, S("a"));
  EXPECT_FALSE(Ok(kCopy, S("c")));

  ASSERT_TRUE(Ok(kDeleteTable, S("c")));  // not the current one: "a" stays current
  EXPECT_EQ(Call(kGetActive)->AsString(), "a");
  ASSERT_TRUE(Ok(kDeleteTable));
  EXPECT_EQ(Call(kGetActive)->AsString(), "");
  EXPECT_FALSE(Ok(kDeleteTable));
  EXPECT_TRUE(Ok(kClearRecord, S("b")));
  EXPECT_EQ(Call(kRecordCount, S("b"))->AsInt(), 0);
  EXPECT_FALSE(Ok(kClearRecord, S("a")));
  Ok(kCreate, S("status"), B(true));
  Call(kClearTable);  // status tables go too
  EXPECT_EQ(db.Count(), 0);
}

TEST_F(Tables, LoadTsvFile) {
  test::TempDir dir;
  TVrFileManager files;
  files.SetFolder(dir.Path());
  man.SetFiles(files);
  dir.Write("items.tsv", "id int\tname\tscore float\r\n3\tA\\nB\n\n\"q\\\"\t\\\\\t7\tignored\r\n");
  dir.Write("bad.tsv", "id int\t name\n1\t2\n");
  dir.Write("neg.tsv", "s str -3\n");
  dir.Write("empty.tsv", "");
  dir.Write("sjis.tsv", "t\n\x95\\\\n\n");  // the trail byte 0x5C of 0x95 0x5C is not a backslash

  EXPECT_FALSE(Ok(kLoadTsv, S("items.tsv")));  // no current table
  Ok(kCreate, S("t"), B(false));
  ASSERT_TRUE(Ok(kLoadTsv, S("items.tsv")));
  TDBTable* t = db.CurrentTable();
  ASSERT_EQ(t->FieldCount(), 3);
  EXPECT_EQ(t->Field(0).type, DB_INT);
  EXPECT_EQ(t->Field(1).type, DB_STR);
  EXPECT_EQ(t->Field(1).width, 81);
  EXPECT_EQ(t->Field(2).type, DB_FLOAT);
  EXPECT_EQ(t->RecordCount(), 2);
  EXPECT_EQ(Call(kGetRecNo)->AsInt(), 1);
  Ok(kFirst);
  EXPECT_EQ(Call(kGetInt, S("id"))->AsInt(), 3);
  EXPECT_EQ(Call(kGetStr, S("name"))->AsString(), "A\r\nB");
  EXPECT_EQ(Call(kGetFloat, S("score"))->AsFloat(), 0.0L);
  Ok(kNext);
  EXPECT_EQ(Call(kGetStr, S("id"))->AsString(), "0");  // "\"q\"" is no number
  EXPECT_EQ(Call(kGetStr, S("name"))->AsString(), "\\");
  EXPECT_EQ(Call(kGetFloat, S("score"))->AsFloat(), 7.0L);

  EXPECT_FALSE(Ok(kLoadTsv, S("missing.tsv")));
  EXPECT_FALSE(Ok(kLoadTsv, S("empty.tsv")));
  EXPECT_EQ(t->RecordCount(), 2);  // unchanged by a file that is missing or empty
  EXPECT_FALSE(Ok(kLoadTsv, S("bad.tsv")));  // an item beginning with a blank has no name
  EXPECT_EQ(t->FieldCount(), 0);
  EXPECT_EQ(t->RecordCount(), 0);
  EXPECT_FALSE(Ok(kLoadTsv, S("neg.tsv")));
  ASSERT_TRUE(Ok(kLoadTsv, S("sjis.tsv")));
  EXPECT_EQ(Call(kGetStr, S("t"))->AsString(), "\x95\\\r\n");
}

TEST_F(Tables, SaveFormsAndReset) {
  Names("game", {"g1", "g2"});
  Ok(kCreate, S("status"), B(true));
  Ok(kAddField, S("v"), I(1));
  Ok(kInsert, I(9));
  Ok(kCreate, S("wide"), B(true));  // a wide record and no records at all
  Ok(kAddField, S("text"), I(4), I(5000));
  Ok(kSetActive, S("status"));  // a status table is current when the game is saved

  TMemoryStream game, status;
  db.SaveTables(game, 0);
  db.SaveTables(status, 1);

  TDBManager other;
  other.CreateTable("old game", 0);
  other.CreateTable("old status", 1);
  status.SetPosition(0);
  other.LoadTables(status, 1);
  game.SetPosition(0);
  other.LoadTables(game, 0);
  ASSERT_EQ(other.Count(), 3);
  EXPECT_EQ(other.Table(0)->Name(), "status");
  EXPECT_EQ(other.Table(1)->Name(), "wide");
  EXPECT_EQ(other.Table(1)->RecordWidth(), 5001);
  EXPECT_EQ(other.Table(2)->Name(), "game");
  ASSERT_NE(other.CurrentTable(), nullptr);
  EXPECT_EQ(other.CurrentTable()->Name(), "status");
  EXPECT_EQ(other.Table(2)->RecordCount(), 2);
  EXPECT_EQ(other.Table(2)->RecNo(), 1);
  std::string text;
  ASSERT_TRUE(other.Table(2)->ReadStr(0, 0, text));
  EXPECT_EQ(text, "g1");

  // Every truncation of a form fails cleanly and leaves no table of that status behind.
  for (int64_t n = 0; n < game.GetSize(); ++n) {
    TDBManager m;
    m.CreateTable("kept", 1);
    TMemoryStream cut;
    cut.Write(game.Memory(), n);
    cut.SetPosition(0);
    EXPECT_THROW(m.LoadTables(cut, 0), EDataError) << n;
    EXPECT_EQ(m.Count(), 1) << n;
  }

  other.ResetTables();
  ASSERT_EQ(other.Count(), 2);
  EXPECT_EQ(other.Table(0)->Name(), "status");
  EXPECT_EQ(other.CurrentTable(), nullptr);
}

TEST_F(Tables, RecordsWithoutFieldsSurviveASave) {
  Ok(kCreate, S("bare"), B(false));
  for (int i = 0; i < 6; ++i) Ok(kInsert);
  TMemoryStream s;
  db.SaveTables(s, 0);
  s.SetPosition(0);
  TDBManager other;
  other.LoadTables(s, 0);
  ASSERT_EQ(other.Count(), 1);
  EXPECT_EQ(other.Table(0)->RecordCount(), 6);
  EXPECT_EQ(other.Table(0)->RecNo(), 5);
}

TEST_F(Tables, DamagedTableFormsAreRefused) {
  struct Case {
    const char* what;
    std::function<void(TMemoryStream&)> write;
  };
  auto head = [](TMemoryStream& s, int32_t tables) {
    StreamWriteInt(s, 100);
    StreamWriteInt(s, tables);
  };
  auto table = [](TMemoryStream& s, int32_t fields) {
    uint8_t zero = 0;
    s.Write(&zero, 1);
    StreamWriteStr(s, std::string("t"));
    s.Write(&zero, 1);
    StreamWriteInt(s, fields);
  };
  const Case cases[] = {
      {"huge table count", [&](TMemoryStream& s) { head(s, 0x7FFFFFFF); }},
      {"huge field count", [&](TMemoryStream& s) { head(s, 1); table(s, 0x7FFFFFF); StreamWriteInt(s, 0); }},
      {"int field of 2 bytes", [&](TMemoryStream& s) {
         head(s, 1); table(s, 1);
         StreamWriteInt(s, 2); StreamWriteStr(s, std::string("n")); uint8_t t = DB_INT; s.Write(&t, 1);
         StreamWriteInt(s, 0); StreamWriteInt(s, -1); StreamWriteStr(s, std::string());
       }},
      {"unknown type", [&](TMemoryStream& s) {
         head(s, 1); table(s, 1);
         StreamWriteInt(s, 4); StreamWriteStr(s, std::string("n")); uint8_t t = 9; s.Write(&t, 1);
         StreamWriteInt(s, 0); StreamWriteInt(s, -1); StreamWriteStr(s, std::string());
       }},
      {"a vast number of records without fields", [&](TMemoryStream& s) {
         head(s, 1); table(s, 0); StreamWriteInt(s, 0x7FFFFFFF); StreamWriteInt(s, -1);
       }},
      {"records beyond the data", [&](TMemoryStream& s) {
         head(s, 1); table(s, 1);
         StreamWriteInt(s, 4); StreamWriteStr(s, std::string("n")); uint8_t t = DB_INT; s.Write(&t, 1);
         StreamWriteInt(s, 1000000); StreamWriteInt(s, -1);
       }},
  };
  for (const Case& c : cases) {
    TMemoryStream s;
    c.write(s);
    s.SetPosition(0);
    TDBManager m;
    EXPECT_THROW(m.LoadTables(s, 0), EDataError) << c.what;
    EXPECT_EQ(m.Count(), 0) << c.what;
  }
}

}  // namespace
}  // namespace mira
