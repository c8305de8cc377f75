// The variable store: scopes and lookup, lifetimes, names, ResetGame, the save forms and the
// system values.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/error.h"
#include "data/encodings.h"
#include "expr/param_system.h"
#include "expr/param_var.h"
#include "expr_fixture.h"

namespace mira {
namespace {

using namespace test;
using Store = ExprTest;

// A fresh store already holds 49 system values at fixed indices, so every other test counts its
// own variables on top of 49.
TEST_F(Store, StartsWithTheSystemValuesInOrder) {
  ASSERT_EQ(vars.Count(), 49);
  EXPECT_EQ(vars.Item(0)->Name(), "@Result");
  EXPECT_EQ(vars.Item(35)->Name(), "@KeyPush");
  EXPECT_EQ(vars.Item(48)->Name(), "@WheelUp");
  EXPECT_EQ(vars.IndexOf("@wheelup"), 48);  // names ignore case
}

// FindExact's second argument picks the local (true) or the global (false) entry. A local made at
// depth 2 is seen only while the depth is 2; at depth 3 the lookup falls back to the global, and
// the local is still there when depth 2 returns.
TEST_F(Store, LocalHidesGlobalOnlyAtItsDepth) {
  NewVar("x", PT_INT).SetInt(1);
  vars.SetDepth(2);
  NewVar("x", PT_INT, VS_LOCAL).SetInt(2);
  EXPECT_EQ(Var("x").AsInt(), 2);
  EXPECT_EQ(vars.FindExact("x", false)->Value()->AsInt(), 1);
  vars.SetDepth(3);
  EXPECT_EQ(Var("x").AsInt(), 1);
  EXPECT_EQ(vars.FindExact("x", true), nullptr);
  vars.SetDepth(2);
  EXPECT_EQ(vars.FindExact("x", true)->Value()->AsInt(), 2);
}

// "g" and "G" are one name, so the second NewVar adds a newer global that lookup prefers over the
// first.
TEST_F(Store, NewestGlobalOfTwoIsFound) {
  NewVar("g", PT_INT).SetInt(1);
  NewVar("G", PT_INT).SetInt(2);
  EXPECT_EQ(Var("g").AsInt(), 2);
}

// DeleteDepth(2) removes only what belongs to depth 2, so "aut" from depth 1 is still there.
// DeleteDepth(1) then removes locals and autos but keeps the global and the status variable.
TEST_F(Store, ReturningFromACallRemovesItsLocalsAndAutoVariables) {
  vars.SetDepth(1);
  NewVar("keep", PT_INT, VS_GLOBAL);
  NewVar("loc", PT_INT, VS_LOCAL);
  NewVar("aut", PT_INT, VS_AUTO);
  NewVar("st", PT_INT, VS_STATUS);
  vars.SetDepth(2);
  NewVar("inner", PT_INT, VS_AUTO);
  vars.DeleteDepth(2);
  EXPECT_EQ(vars.Find("inner"), nullptr);
  vars.SetDepth(1);
  EXPECT_NE(vars.Find("aut"), nullptr);
  vars.DeleteDepth(1);
  EXPECT_EQ(vars.Find("loc"), nullptr);
  EXPECT_EQ(vars.Find("aut"), nullptr);
  EXPECT_NE(vars.Find("keep"), nullptr);
  EXPECT_NE(vars.Find("st"), nullptr);
}

// Many alike names deleted at once (as a load deletes the game's variables): the chains keep
// every survivor, lose every deleted one, and a surviving reference to a deleted one is unbound.
TEST_F(Store, DeletingManyAtOnceKeepsTheRestFindable) {
  vars.SetDepth(1);
  // Every third index (0, 3, …, 2997) is auto, so 1000 of the 3000 go with DeleteDepth and 2000
  // globals survive.
  for (int i = 0; i < 3000; ++i) NewVar("flag" + std::to_string(i), PT_INT, i % 3 == 0 ? VS_AUTO : VS_GLOBAL).SetInt(i);
  TParamCollectionItem* ref = vars.NewVariable("ref", PT_NONE);
  // flag3 is auto and is deleted below, so this reference must come back unbound; flag4 is global
  // and keeps its binding.
  ref->Value()->AsRef()->Bind(vars.Find("flag3"));
  TParamCollectionItem* kept = vars.NewVariable("keptref", PT_NONE);
  kept->Value()->AsRef()->Bind(vars.Find("flag4"));
  vars.DeleteDepth(1);
  for (int i = 0; i < 3000; ++i) {
    // The uppercase spelling checks that case-blind lookup still works after the mass deletion.
    TParamCollectionItem* p = vars.Find("FLAG" + std::to_string(i));
    if (i % 3 == 0) {
      EXPECT_EQ(p, nullptr) << i;
    } else {
      ASSERT_NE(p, nullptr) << i;
      EXPECT_EQ(p->Value()->AsInt(), i);
      // The name index must agree with each survivor's own position after the items have been
      // renumbered.
      EXPECT_EQ(vars.IndexOf(p->Name()), p->Index());
    }
  }
  EXPECT_EQ(ref->Value()->AsRef()->Bound(), nullptr);
  EXPECT_EQ(kept->Value()->AsRef()->BoundItem(), vars.Find("flag4"));
  // 49 system values, 2000 surviving flags and the two reference variables.
  EXPECT_EQ(vars.Count(), 49 + 2000 + 2);
}

TEST_F(Store, NameRules) {
  // Empty, starting with a digit, or containing a space are all rejected with the same message
  // form, with the name in quotes.
  for (const char* bad : {"", "1x", "9", "a b", " a"}) {
    try {
      vars.NewVariable(bad, PT_INT);
      ADD_FAILURE() << bad;
    } catch (const EMiraError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("\"") + bad + "\"：変数名が不正です");
    }
  }
  // A rejected name leaves the count at 49, so a failed NewVariable adds nothing.
  EXPECT_EQ(vars.Count(), 49);  // nothing half-made is left behind
  // A leading underscore, non-ASCII bytes and a leading "@" are all accepted as names.
  for (const char* good : {"x1", "_a", "\x95\xCF\x90\x94", "@mine"}) EXPECT_NO_THROW(vars.NewVariable(good, PT_INT));
}

TEST_F(Store, CopyValue) {
  TCustomParam& a = NewVar("a", PT_FLOAT);
  a.SetDims({3});
  a.SetFloatAt(2, 1.5L);
  // CopyValue gives a detached copy with the source's kind, dimensions and elements. A missing
  // name gives nullptr, and a PT_NONE reference variable throws instead.
  auto c = vars.CopyValue("a");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Kind(), PT_FLOAT);
  EXPECT_EQ(c->Dims(), (TDims{3}));
  EXPECT_EQ(c->GetFloatAt(2), 1.5L);
  EXPECT_EQ(vars.CopyValue("missing"), nullptr);
  NewVar("r", PT_NONE);
  try {
    vars.CopyValue("r");
    ADD_FAILURE();
  } catch (const EMiraError& e) {
    EXPECT_STREQ(e.what(), "r:不正な変数です");
  }
}

TEST_F(Store, ResetGameKeepsSystemAndStatusVariables) {
  NewVar("g", PT_INT);
  NewVar("st", PT_STR, VS_STATUS).SetString("kept");
  vars.SetDepth(1);
  NewVar("l", PT_INT, VS_LOCAL);
  vars.text_delay = 10;
  vars.cursor = "c.cur";
  vars.hist_format = {1, 2, 3, 4, 5, 6};
  // ResetGame drops globals and locals and restores the settings to their defaults: text delay 50,
  // no cursor, and a zeroed history format.
  vars.ResetGame();
  // 49 system values plus the status variable "st".
  EXPECT_EQ(vars.Count(), 50);
  EXPECT_EQ(Var("st").AsString(), "kept");
  EXPECT_EQ(vars.Find("g"), nullptr);
  EXPECT_EQ(vars.Find("l"), nullptr);
  EXPECT_EQ(vars.text_delay, 50);
  EXPECT_EQ(vars.cursor, "");
  EXPECT_EQ(vars.hist_format, (std::array<int32_t, 6>{}));
}

// ---- save forms -----------------------------------------------------------------------------

std::vector<std::string> RecordNames(const std::string& bytes) {
  // Parses a save stream just far enough to list its record names. It reads the record count, then
  // for each record the kind byte, the name and the value. It then skips the status byte, the
  // reserved byte, the 4-byte owner depth and the local flag.
  TMemoryStream s;
  s.Write(bytes.data(), int64_t(bytes.size()));
  s.SetPosition(0);
  std::vector<std::string> names;
  int32_t n = StreamReadInt(s);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t kind = 0;
    s.Read(&kind, 1);
    names.push_back(StreamReadStr(s));
    // Reference records are read with a TParamVar, so their value layout is consumed as well.
    auto v = kind == PT_NONE ? std::unique_ptr<TCustomParam>(new TParamVar) : NewParam(kind);
    v->LoadFromStream(s);
    s.Seek(1 + 1 + 4 + 1, TSeekOrigin::Current);
  }
  return names;
}

TEST_F(Store, SaveGameRoundTrip) {
  NewVar("i", PT_INT).SetInt(-5);
  TCustomParam& f = NewVar("f", PT_FLOAT);
  f.SetDims({2, 2});
  f.SetFloatAt(3, 0.125L);
  NewVar("s", PT_STR).SetString("\x82\xA0");
  NewVar("st", PT_BOOL, VS_STATUS).SetBool(true);
  vars.SetDepth(2);
  NewVar("loc", PT_INT, VS_LOCAL).SetInt(7);
  vars.text_delay = 20;
  vars.cursor = "arrow.cur";
  vars.sel_str = "yes";
  vars.sel_index = 3;
  vars.hist_format = {1, 2, 3, 4, 5, 6};
  vars.temp_name = "i";
  TMemoryStream game, status;
  vars.SaveGame(game);
  vars.SaveStatus(status);
  // The game save lists the user variables newest first, locals included. It leaves out system
  // values and the status variable, which goes only into the status save.
  EXPECT_EQ(RecordNames(std::string(game.View())), (std::vector<std::string>{"loc", "s", "f", "i"}));
  EXPECT_EQ(RecordNames(std::string(status.View())), (std::vector<std::string>{"st"}));

  TParamCollection other;
  other.SetDepth(2);
  other.NewVariable("stale", PT_INT);
  game.SetPosition(0);
  // Loading replaces what the target store held, so "stale" is gone. Remaining() == 0 shows that
  // version 121 reads every byte the save wrote.
  other.LoadGame(game, 121);
  EXPECT_EQ(game.Remaining(), 0);
  EXPECT_EQ(other.Find("stale"), nullptr);
  EXPECT_EQ(other.Find("i")->Value()->AsInt(), -5);
  EXPECT_EQ(other.Find("f")->Value()->Dims(), (TDims{2, 2}));
  EXPECT_EQ(other.Find("f")->Value()->GetFloatAt(3), 0.125L);
  EXPECT_EQ(other.Find("s")->Value()->AsString(), "\x82\xA0");
  TParamCollectionItem* loc = other.Find("loc");
  ASSERT_NE(loc, nullptr);
  EXPECT_TRUE(loc->Local());
  // A saved local comes back as a local owned by its original depth.
  EXPECT_EQ(loc->OwnerDepth(), 2);
  EXPECT_EQ(other.text_delay, 20);
  EXPECT_EQ(other.cursor, "arrow.cur");
  EXPECT_EQ(other.sel_str, "yes");
  EXPECT_EQ(other.sel_index, 3);
  EXPECT_EQ(other.hist_format[5], 6);
  EXPECT_EQ(other.temp_name, "i");
  status.SetPosition(0);
  other.LoadStatus(status, 121);
  EXPECT_TRUE(other.Find("st")->Status());
  EXPECT_TRUE(other.Find("st")->Value()->AsBool());
}

// Records written from the description: kind, name, value, status, reserved byte, owner depth,
// local flag; a record without a name is read and dropped.
TEST_F(Store, LoadGameReadsTheDescribedRecords) {
  std::string b;
  auto record = [&](uint8_t kind, const std::string& name, int32_t value, uint8_t status, int32_t owner, uint8_t local) {
    b += char(kind);
    ExprBytes::Text(b, name);
    ExprBytes::Int(b, 0);  // no dimensions
    ExprBytes::Int(b, 1);  // one element
    ExprBytes::Int(b, value);
    b += char(status);
    b += char(0);
    ExprBytes::Int(b, owner);
    b += char(local);
  };
  ExprBytes::Int(b, 3);
  // A record with an empty name is consumed and dropped, so only "a" and "b" are added (49 + 2 =
  // 51).
  record(PT_INT, "", 1, 0, -1, 0);
  record(PT_INT, "a", 2, 0, -1, 0);
  // Owner depth 4 with the local flag set: "b" is invisible as a global and visible only once the
  // depth is 4.
  record(PT_INT, "b", 3, 0, 4, 1);
  ExprBytes::Int(b, 75);  // text delay
  ExprBytes::Text(b, "c.cur");
  TMemoryStream s;
  s.Write(b.data(), int64_t(b.size()));
  s.SetPosition(0);
  // For version 102 the trailer is just the text delay and the cursor name, as written above.
  vars.LoadGame(s, 102);
  EXPECT_EQ(s.Remaining(), 0);
  EXPECT_EQ(vars.Count(), 51);
  EXPECT_EQ(Var("a").AsInt(), 2);
  EXPECT_EQ(vars.FindExact("b", false), nullptr);
  vars.SetDepth(4);
  EXPECT_EQ(Var("b").AsInt(), 3);
  EXPECT_EQ(vars.text_delay, 75);
  EXPECT_EQ(vars.cursor, "c.cur");
}

TEST_F(Store, OlderSaveVersionsStopEarlier) {
  vars.sel_str = "x";
  TMemoryStream game;
  vars.SaveGame(game);
  // Version 102 ends after the cursor file: the reader must not take what follows.
  struct Case {
    int32_t version;
    int64_t left;
  } cases[] = {{102, 4 + 1 + 4 + 24 + 4}, {112, 24 + 4}, {120, 4}, {121, 0}};
  for (const Case& c : cases) {
    TParamCollection other;
    game.SetPosition(0);
    other.LoadGame(game, c.version);
    EXPECT_EQ(game.Remaining(), c.left) << c.version;
  }
}

// A reference follows its target; a reference whose target is not saved comes last.
TEST_F(Store, ReferencesAreWrittenAfterTheirTargets) {
  TParamCollectionItem* ref = vars.NewVariable("ref", PT_NONE);
  TCustomParam& arr = NewVar("arr", PT_INT);
  arr.SetDims({3});
  arr.SetIntAt(1, 99);
  NewVar("later", PT_INT);
  TParamCollectionItem* sysref = vars.NewVariable("sysref", PT_NONE);
  // The index 1 binds the reference to element 1 of arr, which is why the loaded reference reads
  // 99.
  ref->Value()->AsRef()->Bind(vars.Find("arr"), 1);
  sysref->Value()->AsRef()->Bind(vars.Find("@TextDelay"));
  TMemoryStream game;
  vars.SaveGame(game);
  // The variables were created as ref, arr, later, sysref. "ref" is moved after its target "arr",
  // and "sysref" goes last because its target is a system value that is never saved.
  EXPECT_EQ(RecordNames(std::string(game.View())), (std::vector<std::string>{"later", "arr", "ref", "sysref"}));

  TParamCollection other;
  game.SetPosition(0);
  other.LoadGame(game, 121);
  TParamVar* r = other.Find("ref")->Value()->AsRef();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->BoundItem(), other.Find("arr"));
  EXPECT_EQ(r->AsInt(), 99);
  // The loaded sysref reads the fresh store's default text delay of 50, not a saved value.
  EXPECT_EQ(other.Find("sysref")->Value()->AsInt(), 50);
  // Deleting a target unbinds what refers to it.
  other.DeleteVariable("arr");
  EXPECT_EQ(r->Bound(), nullptr);
  EXPECT_EQ(r->AsInt(), 0);
}

TEST_F(Store, DamagedSavesAreErrors) {
  NewVar("i", PT_INT).SetInt(1);
  TMemoryStream game;
  vars.SaveGame(game);
  std::string good(game.View());
  std::vector<std::string> cases;
  // Every third prefix of a valid save, starting with the empty stream, must fail.
  for (size_t n = 0; n < good.size(); n += 3) cases.push_back(good.substr(0, n));
  std::string bad_kind = good;
  // Offset 4 is the first record's kind byte, right after the 4-byte record count.
  bad_kind[4] = 9;  // kind of the first record
  cases.push_back(bad_kind);
  std::string bad_name = good;
  bad_name[9] = '1';  // the name "i" becomes "1"
  cases.push_back(bad_name);
  for (const std::string& c : cases) {
    TParamCollection other;
    TMemoryStream s;
    s.Write(c.data(), int64_t(c.size()));
    s.SetPosition(0);
    EXPECT_THROW(other.LoadGame(s, 121), EMiraError) << c.size();
    // Even a failed load must not leave a nameless item in the store.
    for (int32_t k = 0; k < other.Count(); ++k) EXPECT_FALSE(other.Item(k)->Name().empty());
  }
}

// ---- system values --------------------------------------------------------------------------

TEST_F(Store, SystemValuesThroughExpressions) {
  // Assigning the text "120" to @TextDelay sets text_delay. Reading it back through the lowercase
  // name shows that system names ignore case too.
  TCustomParam* r = Run(ExprBytes().Op(1, "@TextDelay", {S("120")}).Op(1, "____arg", {V("@textdelay")}));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->AsInt(), 120);
  EXPECT_EQ(vars.text_delay, 120);
  // An integer system value ignores text that is not a number.
  Run(ExprBytes().Op(1, "@TextDelay", {S("fast")}));
  EXPECT_EQ(vars.text_delay, 120);
  // A string one written with a number stores its text.
  Run(ExprBytes().Op(1, "@SelStr", {F(1.5L)}));
  EXPECT_EQ(vars.sel_str, "1.5");
  // Read-only values ignore writes.
  r = Run(ExprBytes().Op(1, "@Pi", {I(3)}).Op(1, "____arg", {V("@Pi")}));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Kind(), PT_FLOAT);
  EXPECT_NEAR(double(r->AsFloat()), std::numbers::pi, 1e-15);
  // Op 4 multiplies, so @1Hour * 24 == 1 means @1Hour is a real equal to 1/24.
  r = Run(ExprBytes().Op(4, "____1", {V("@1Hour"), I(24)}).Op(1, "____arg", {V("____1")}));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->AsFloat(), 1);
}

TEST_F(Store, ValuesOfMissingSubsystemsAreInternalErrors) {
  // With no subsystem behind them, these reads give no result and leave the internal-error text as
  // the last error.
  for (const char* name : {"@Result", "@LClick", "@KeyPush", "@ScrWidth", "@MidiPorts", "@TickCount"}) {
    EXPECT_EQ(Run(ExprBytes().Op(1, "____arg", {V(name)})), nullptr) << name;
    EXPECT_EQ(parser.LastError(), "内部エラー") << name;
  }
}

TEST_F(Store, ClockValuesArePlausible) {
  auto get = [&](const char* name) {
    TCustomParam* r = Run(ExprBytes().Op(1, "____arg", {V(name)}));
    return r ? r->AsInt() : -1;
  };
  // Only ranges are checked, because the clock's actual values change from run to run.
  EXPECT_GE(get("@Year"), 2024);
  EXPECT_GE(get("@Month"), 1);
  EXPECT_LE(get("@Month"), 12);
  EXPECT_GE(get("@Week"), 1);
  EXPECT_LE(get("@Week"), 7);
  EXPECT_LE(get("@Hour"), 23);
  EXPECT_LE(get("@Sec"), 59);
}

TEST_F(Store, TempStandsForTheAssignedVariable) {
  // Without an assignment it reads as 0 and as the empty text, and writes go nowhere.
  TCustomParam* r = Run(ExprBytes().Op(19, "____1", {S("<"), V("@Temp")}).Op(1, "____arg", {V("____1")}));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->AsString(), "<");
  // A result needs a final assignment to "____arg".
  EXPECT_EQ(Run(ExprBytes().Op(19, "____arg", {S("<"), V("@Temp")})), nullptr);
  TCustomParam& a = NewVar("arr", PT_INT);
  a.SetDims({3});
  // AssignTemp on a name that does not exist returns false.
  r = Run(ExprBytes().Fn(84, "____1", {S("nothere")}).Op(1, "____arg", {V("____1")}));
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(r->AsBool());
  // AssignTemp(arr); @Temp[2] := 8; ____arg := GetArraySize(@Temp).
  r = Run(ExprBytes()
              .Fn(84, "____1", {S("arr")})
              .Op(10, "____2", {V("@Temp"), I(2)})
              .Op(1, "____2", {I(8)})
              .Fn(4, "____3", {V("@Temp")})
              .Op(1, "____arg", {V("____3")}));
  // The write through @Temp[2] lands in arr itself, and the size read through @Temp is arr's size
  // of 3.
  ASSERT_NE(r, nullptr) << parser.LastError();
  EXPECT_EQ(r->AsInt(), 3);
  EXPECT_EQ(a.GetIntAt(2), 8);
  EXPECT_EQ(vars.temp_name, "arr");
}

}  // namespace
}  // namespace mira
