// Names, the property table and property access, and the child order.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/error.h"
#include "expr/param.h"
#include "scene/property_access.h"
#include "scene_fixture.h"

namespace mira::test {
namespace {

// A non-visual component of the tests' own.
class TPlainComponent : public TMiraComponent {
 public:
  using TMiraComponent::TMiraComponent;
  // Reporting LT_TIMER instead of a control kind makes the scene handle objects of this class as
  // non-visual. The name-clash test and the unsupported-property test for components both depend
  // on this.
  uint8_t GetCompoType() const override { return LT_TIMER; }
};

using NameTest = SceneTest;

// Trace: a and b take object0 and object1. Renaming a to "x" frees counter 0, so the next new
// control gets object0 again. With 0 and 1 then both taken, MakeAutoName proposes object2.
TEST_F(NameTest, AutomaticNamesTakeTheSmallestFreeCounter) {
  TFillControl* a = scene.New<TFillControl>();
  TFillControl* b = scene.New<TFillControl>();
  EXPECT_EQ(a->Name(), "object0");
  EXPECT_EQ(b->Name(), "object1");
  a->SetName("x");
  EXPECT_EQ(scene.New<TFillControl>()->Name(), "object0");
  EXPECT_EQ(scene.MakeAutoName("object"), "object2");
}

// The counters behind automatic names follow every way a name comes and goes: creation,
// renaming (also of the older holder of a name), freeing, names that only look automatic.
TEST_F(NameTest, AutomaticNamesStayTheSmallestFreeCounterThroughManyChanges) {
  // Reference model built by brute force. It collects every live name and returns the first
  // "object"+k that is missing. Only exact spellings count, so "object03" never holds counter 3
  // and "object" holds none.
  auto smallest_free = [&] {
    std::set<std::string> taken;
    for (int32_t i = 0; i < scene.ObjectCount(); ++i) taken.insert(scene.Object(i)->Name());
    for (int k = 0;; ++k)
      if (!taken.count("object" + std::to_string(k))) return "object" + std::to_string(k);
  };
  // Mixes real counter names, lookalikes (leading zero, no digits, trailing letters), unrelated
  // names and the empty name. Renames to these must free or take counters exactly as the reference
  // model says.
  const std::vector<std::string> names = {"object0", "object1", "object3", "object03", "object", "objectx",
                                          "object12", "x", "",       "object2",  "object1a"};
  std::vector<TMiraControl*> live;
  // The fixed seed makes all 1500 steps repeat identically on every run, so a reported failing
  // step can be replayed.
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // The result lies in [0, n), so n must be nonzero. next(4) runs only when live is non-empty,
    // and the branches that pass live.size() are reachable only then.
    return (seed >> 8) % n;
  };
  for (int step = 0; step < 1500; ++step) {
    // With nothing alive the step always creates. Otherwise ops 0 and 1 both create, so creation
    // is twice as likely as a rename or a free and the population keeps growing.
    const uint32_t op = live.empty() ? 0 : next(4);
    if (op == 0 || op == 1) {
      live.push_back(scene.New<TFillControl>());
    } else if (op == 2) {
      // Picks a random live control and gives it a random name from the list. When another control
      // holds that name, the older holder is renamed too, which also moves counters.
      live[next(uint32_t(live.size()))]->SetName(names[next(uint32_t(names.size()))]);
    } else {
      const size_t i = next(uint32_t(live.size()));
      scene.Free(live[i]);
      // Keeps live in step with the scene, so later indices never reach a freed control.
      live.erase(live.begin() + long(i));
    }
    // The check runs after every step, and the step number in the message locates the first
    // divergence.
    ASSERT_EQ(scene.MakeAutoName("object"), smallest_free()) << "step " << step;
  }
}

// The newcomer always keeps the requested name and the older holder gets a suffix. "x_5" continues
// to x_6 because its counter is above 1, while "x_1" is treated as a plain name and gains "_2".
TEST_F(NameTest, ControlTakingATakenNameRenamesTheOlderOne) {
  struct Case {
    std::vector<std::string> existing;
    std::string name;
    std::string older_becomes;
  };
  // Trace of the second case: "a" is taken, and "a_2" is taken too, so the older "a" moves on to
  // "a_3".
  const Case cases[] = {
      {{"a"}, "a", "a_2"},
      {{"a", "a_2"}, "a", "a_3"},
      {{"x_5"}, "x_5", "x_6"},
      {{"x_1"}, "x_1", "x_1_2"},   // a counter must be above 1 to continue
      {{"x_"}, "x_", "x__2"},      // nothing after the underscore
      {{"_7"}, "_7", "_7_2"},      // an underscore in first place is not looked at
      {{"b_9z"}, "b_9z", "b_9z_2"},
  };
  for (const Case& c : cases) {
    // A separate 8x8 scene per case keeps names from earlier cases from colliding.
    TMiraBaseList s(8, 8);
    std::vector<TFillControl*> made;
    for (const std::string& n : c.existing) {
      made.push_back(s.New<TFillControl>());
      made.back()->SetName(n);
    }
    TFillControl* fresh = s.New<TFillControl>();
    fresh->SetName(c.name);
    EXPECT_EQ(fresh->Name(), c.name) << c.name;
    EXPECT_EQ(made.front()->Name(), c.older_becomes) << c.name;
    // A control that loses its name is renamed but stays registered. Components behave
    // differently, as the next test shows.
    EXPECT_TRUE(made.front()->IsRegistered());
  }
}

// For components the older holder is not renamed. Its name is cleared, it is only marked, and
// FindObject already resolves to the newcomer.
TEST_F(NameTest, NonVisualTakingATakenNameMarksTheOlderForDeletion) {
  auto* old_one = scene.New<TPlainComponent>();
  old_one->SetName("snd");
  auto* new_one = scene.New<TPlainComponent>();
  new_one->SetName("snd");
  EXPECT_EQ(old_one->Name(), "");
  EXPECT_TRUE(scene.IsMarkedForDeletion(old_one));
  EXPECT_EQ(scene.FindObject("snd"), new_one);
  // The marked component is removed only during Update, so the count drops to 1 here and not at
  // the clash.
  scene.Update(16);
  EXPECT_EQ(scene.ObjectCount(), 1);
  EXPECT_EQ(scene.Object(0), new_one);
}

// The empty name and the bare prefix m name the active and inactive screen by role: after
// SetActiveScreen they follow the switch. The prefixed BASE names are the screens' own names.
TEST_F(NameTest, FindObjectNamesTheScreens) {
  TFillControl* c = Make("c", {0, 0, 1, 1});
  const std::string m(1, '\x01');
  EXPECT_EQ(scene.FindObject(""), scene.ActiveScreen());
  EXPECT_EQ(scene.FindObject(m + "BASE0"), scene.ActiveScreen());
  EXPECT_EQ(scene.FindObject(m), scene.InactiveScreen());
  EXPECT_EQ(scene.FindObject(m + "BASE1"), scene.InactiveScreen());
  scene.SetActiveScreen(1, 0, true);
  EXPECT_EQ(scene.FindObject(""), scene.Screen(1));
  EXPECT_EQ(scene.FindObject(m), scene.Screen(0));
  EXPECT_EQ(scene.FindObject("c"), c);
  // Lookup compares exact bytes, so case matters.
  EXPECT_EQ(scene.FindObject("C"), nullptr);  // exact bytes
  EXPECT_EQ(scene.FindControl("nothing"), nullptr);
}

// ---- the property table ----------------------------------------------------------------------

TEST(PropertyTable, ApplyOrderIsAPermutationStartingWithNameParentSource) {
  const auto& order = PropertyApplyOrder();
  std::array<int32_t, kPropCount> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  // Sorting and comparing with 0..kPropCount-1 proves every index appears exactly once.
  for (int32_t i = 0; i < kPropCount; ++i) ASSERT_EQ(sorted[size_t(i)], i);
  const std::vector<int32_t> head(order.begin(), order.begin() + 16);
  // The first sixteen slots are pinned as a whole. Later slots are pinned singly by position, by
  // relative order and by the last entry.
  EXPECT_EQ(head, (std::vector<int32_t>{0, 1, 2, 7, 132, 100, 5, 6, 3, 4, 8, 157, 9, 10, 11, 12}));
  const auto pos = [&](int32_t p) { return std::find(order.begin(), order.end(), p) - order.begin(); };
  EXPECT_EQ(pos(153), 28);  // after 24
  EXPECT_LT(pos(99), pos(101));
  EXPECT_EQ(order.back(), 152);
}

TEST(PropertyTable, TypesAndLabels) {
  EXPECT_EQ(PropInfo(PR_NAME).type, TPropType::String);
  EXPECT_EQ(PropInfo(PR_PARAM1).type, TPropType::Real);
  EXPECT_EQ(PropInfo(PR_VISIBLE).type, TPropType::Flag);
  EXPECT_EQ(PropInfo(PR_BARSIZE).type, TPropType::Integer);
  // constant holds the identifier spelled as text, and a label may be empty.
  EXPECT_STREQ(PropInfo(PR_BARSIZE).constant, "PR_BARSIZE");
  EXPECT_STREQ(PropInfo(PR_SELECTED).label, "");
  EXPECT_STREQ(PropInfo(PR_NAME).label, "名前");
  EXPECT_STREQ(KindConstant(LT_CABINET), "LT_CABINET");
  EXPECT_TRUE(IsEventProp(PR_ONIDLE));
  EXPECT_FALSE(IsEventProp(PR_TEXT));
}

using PropertyTest = SceneTest;

// What an object reads where its class gives a property no meaning, and that writes change nothing.
TEST_F(PropertyTest, UnsupportedPropertiesReadTheirFallbackAndIgnoreWrites) {
  struct Case {
    int32_t index;
    int32_t int_value;
  };
  const Case ints[] = {{PR_ZOOMX, 256}, {PR_ALPHA, 255}, {PR_INDEX, -1},    {PR_BORDERCOLOR, -1},
                       {PR_HOVERCOLOR, -1}, {PR_TEXTDELAY, 256}, {PR_PARTMOTION, 1}, {PR_SMALLCHANGE, 1},
                       {PR_COLCOUNT, 0}, {PR_APPEARX, 0}, {PR_BRIGHTNESS, 255}};
  // Each index is checked on both a plain control and a component.
  TMiraControl* c = scene.New<TMiraControl>();
  TPlainComponent* p = scene.New<TPlainComponent>();
  for (const Case& k : ints) {
    for (TMiraObject* o : {static_cast<TMiraObject*>(c), static_cast<TMiraObject*>(p)}) {
      TParamInt v;
      // The preset 12345 differs from every fallback, so a write that took effect, or a read that
      // left v alone, shows up.
      v.SetInt(12345);
      // PR_APPEARX is not written because writing it raises (see IndicesOutOfRangeRaise). Only its
      // read is checked.
      if (k.index != PR_APPEARX) SetProperty(*o, k.index, v);
      GetProperty(v, *o, k.index);
      EXPECT_EQ(v.AsInt(), k.int_value) << PropInfo(k.index).constant;
    }
  }
  TParamInt v;
  // On a component PR_COLOR still reads a value, the same as the fixture's default colour
  // 0xFFFFFF.
  GetProperty(v, *p, PR_COLOR);  // not a control
  EXPECT_EQ(v.AsInt(), 16777215);
  TParamFlag f;
  GetProperty(f, *p, PR_REWINDONLOAD);
  EXPECT_TRUE(f.AsBool());
  GetProperty(f, *p, PR_OVERLAY);
  EXPECT_TRUE(f.AsBool());
  // Unlike the two flags above, visibility reads false for a component.
  GetProperty(f, *p, PR_VISIBLE);
  EXPECT_FALSE(f.AsBool());
  TParamStr s;
  s.SetString("x");
  // The parent of a component reads as empty text and overwrites the preset "x".
  GetProperty(s, *p, PR_PARENT);
  EXPECT_EQ(s.AsString(), "");
  TParamFloat r;
  r.SetFloat(7);
  // A plain control reads 0 for PR_PARAM2, replacing the preset 7.
  GetProperty(r, *c, PR_PARAM2);
  EXPECT_EQ(r.AsFloat(), 0);
}

// Nothing sets the original size, so it reads the bounds: Make turns {0,0,30,20} into width 30 and
// height 20.
TEST_F(PropertyTest, OriginalSizeFallsBackToTheSize) {
  TFillControl* c = Make("c", {0, 0, 30, 20});
  EXPECT_EQ(c->GetIntProp(PR_ORIGWIDTH), 30);
  EXPECT_EQ(c->GetIntProp(PR_ORIGHEIGHT), 20);
}

// Each property gets a distinct value (3, 4, 5, ...), so a read that returned a neighbouring field
// would fail.
TEST_F(PropertyTest, ControlPropertiesReadBackWhatWasWritten) {
  TFillControl* c = Make("c", {0, 0, 4, 4});
  const int32_t ints[] = {PR_LEFT, PR_TOP, PR_WIDTH, PR_HEIGHT, PR_COLOR, PR_OFFSETX, PR_OFFSETY, PR_PRIORITY,
                          PR_IGNOREMOUSE, PR_CLIPLEFT, PR_CLIPTOP, PR_CLIPWIDTH, PR_CLIPHEIGHT};
  int32_t v = 3;
  for (int32_t p : ints) {
    TParamInt in;
    in.SetInt(v);
    SetProperty(*c, p, in);
    TParamInt out;
    GetProperty(out, *c, p);
    EXPECT_EQ(out.AsInt(), v) << PropInfo(p).constant;
    ++v;
  }
  for (int32_t p : {PR_POSZOOMED, PR_ANIPAUSED, PR_HANDLEKEY}) {
    TParamFlag t;
    t.SetBool(true);
    SetProperty(*c, p, t);
    EXPECT_TRUE(c->GetFlagProp(p)) << PropInfo(p).constant;
  }
  // The text is unique per property, so cross-wired string fields are caught.
  for (int32_t p : {PR_CURSOR, PR_TAG, PR_ONMOUSEMOVE, PR_ONMOUSEIN, PR_ONKEYREPEAT, PR_ONFOCUSOUT}) {
    TParamStr t;
    t.SetString("v" + std::to_string(p));
    SetProperty(*c, p, t);
    EXPECT_EQ(c->GetStrProp(p), "v" + std::to_string(p));
  }
  // PR_COMPOTYPE reports the class kind, and writing 5 to it changes nothing.
  EXPECT_EQ(c->GetIntProp(PR_COMPOTYPE), LT_BOX);
  c->SetIntProp(PR_COMPOTYPE, 5);
  EXPECT_EQ(c->GetIntProp(PR_COMPOTYPE), LT_BOX);
}

// SetProperty converts to the property's type in both directions: "42" becomes the integer 42, 7
// becomes "7", and an integer read into a string parameter comes back as "42".
TEST_F(PropertyTest, ValuesAreConvertedToThePropertyType) {
  TFillControl* c = Make("c", {0, 0, 4, 4});
  TParamStr text;
  text.SetString("42");
  SetProperty(*c, PR_LEFT, text);
  EXPECT_EQ(c->Left(), 42);
  TParamInt n;
  n.SetInt(7);
  SetProperty(*c, PR_TAG, n);
  EXPECT_EQ(c->GetStrProp(PR_TAG), "7");
  TParamStr out;
  GetProperty(out, *c, PR_LEFT);
  EXPECT_EQ(out.AsString(), "42");
}

// TStyled stores whatever reaches SetIntProp, so any masking seen here is done by SetProperty. 16
// (0x10) keeps no low bits and stores 0, while 0x1D keeps its low four bits and stores 0x0D.
TEST_F(PropertyTest, FontStyleKeepsFourBits) {
  class TStyled : public TFillControl {
   public:
    using TFillControl::TFillControl;
    int32_t GetIntProp(int32_t i) const override { return i == PR_FONTSTYLE ? style : TFillControl::GetIntProp(i); }
    void SetIntProp(int32_t i, int32_t v) override {
      if (i == PR_FONTSTYLE) style = v;
      else TFillControl::SetIntProp(i, v);
    }
    int32_t style = 0;
  };
  auto* c = scene.New<TStyled>();
  TParamInt v;
  v.SetInt(16);
  SetProperty(*c, PR_FONTSTYLE, v);
  EXPECT_EQ(c->style, 0);
  v.SetInt(0x1D);
  SetProperty(*c, PR_FONTSTYLE, v);
  EXPECT_EQ(c->style, 0x0D);
}

TEST_F(PropertyTest, IndicesOutOfRangeRaise) {
  TFillControl* c = Make("c", {0, 0, 4, 4});
  TParamInt v;
  // Indices below zero and beyond the table raise on both read and write.
  for (int32_t i : {-1, 158, 255}) {
    EXPECT_THROW(GetProperty(v, *c, i), EMiraError) << i;
    EXPECT_THROW(SetProperty(*c, i, v), EMiraError) << i;
  }
  // PR_APPEARX and PR_APPEARY can be read, but every write raises.
  for (int32_t i : {PR_APPEARX, PR_APPEARY}) {
    EXPECT_NO_THROW(GetProperty(v, *c, i));
    // try/catch is used instead of EXPECT_THROW so the message text can be compared, and
    // ADD_FAILURE records a missing throw.
    try {
      SetProperty(*c, i, v);
      ADD_FAILURE() << "no error for " << i;
    } catch (const EMiraError& e) {
      EXPECT_STREQ(e.what(), "SetPropエラー");
    }
  }
}

// Parent is set by name, and writes that cannot apply leave the parent as it was. Moving a under
// its grandchild c or under itself would form a cycle, an unknown name keeps c under b, and the
// empty name means the active screen.
TEST_F(PropertyTest, ParentIsWrittenByNameAndRefusesCycles) {
  TFillControl* a = Make("a", {0, 0, 10, 10});
  TFillControl* b = Make("b", a, {0, 0, 5, 5});
  TFillControl* c = Make("c", b, {0, 0, 2, 2});
  a->SetStrProp(PR_PARENT, "c");  // c lies below a
  EXPECT_EQ(a->GetParent(), &Screen());
  a->SetStrProp(PR_PARENT, "a");
  EXPECT_EQ(a->GetParent(), &Screen());
  c->SetStrProp(PR_PARENT, "nothing");
  EXPECT_EQ(c->GetStrProp(PR_PARENT), "b");
  c->SetStrProp(PR_PARENT, "a");
  EXPECT_EQ(c->GetParent(), a);
  EXPECT_EQ(a->ChildCount(), 2);
  EXPECT_EQ(b->ChildCount(), 0);
  Screen().SetStrProp(PR_PARENT, "a");  // a screen has no parent
  EXPECT_EQ(Screen().GetParent(), nullptr);
  c->SetStrProp(PR_PARENT, "");  // the active screen
  EXPECT_EQ(c->GetParent(), &Screen());
}

// Writing a priority clears a motion priority set earlier (3 becomes 0) and resorts the parent.
// Priority 5 places a after b, and -1 moves it to the front.
TEST_F(PropertyTest, PriorityResortsTheParentAndClearsMotionPriority) {
  TFillControl* a = Make("a", {0, 0, 4, 4});
  TFillControl* b = Make("b", {0, 0, 4, 4});
  a->SetMotionPriority(3);
  a->SetIntProp(PR_PRIORITY, 5);
  EXPECT_EQ(a->MotionPriority(), 0);
  EXPECT_EQ(Screen().GetChild(0), b);
  EXPECT_EQ(Screen().GetChild(1), a);
  a->SetIntProp(PR_PRIORITY, -1);
  EXPECT_EQ(Screen().GetChild(0), a);
}

// ---- child order -----------------------------------------------------------------------------

TEST_F(SceneTest, ChildOrder) {
  struct Child {
    std::string name;
    int32_t priority, motion_priority;
  };
  struct Case {
    std::vector<Child> children;
    std::vector<std::string> order;
  };
  const std::string sys = "\x01s", snap = "\x01\x01";
  const Case cases[] = {
      {{{"b", 2, 0}, {"a", 1, 0}}, {"a", "b"}},
      {{{"a", 0, 0}, {"B", 0, 0}}, {"B", "a"}},                     // ordinal bytes on a tie
      {{{"a", 0, 3}, {"b", 2, 0}}, {"b", "a"}},                     // priority + motion priority
      {{{"a", -5, 0}, {sys, 100, 0}}, {sys, "a"}},                  // system children first
      {{{snap, -100, 0}, {"z", 100, 0}, {sys, 0, 0}}, {sys, "z", snap}},  // the snapshot last
      {{{"\x81\x40", 0, 0}, {"z", 0, 0}}, {"z", "\x81\x40"}},      // bytes compare unsigned
  };
  for (const Case& c : cases) {
    TMiraBaseList s(8, 8);
    TMiraControl* parent = s.New<TFillControl>();
    // The parent hangs on the active screen, as every control under test does.
    parent->SetParent(s.ActiveScreen());
    for (const Child& ch : c.children) {
      TMiraControl* k = s.New<TFillControl>();
      k->SetName(ch.name);
      // Priority is written before motion priority because writing PR_PRIORITY clears the motion
      // priority.
      k->SetIntProp(PR_PRIORITY, ch.priority);
      k->SetParent(parent);
      k->SetMotionPriority(ch.motion_priority);
    }
    // Sorts once, after every child is in place, and reads the result back through Children().
    parent->SortChildren();
    std::vector<std::string> got;
    for (TMiraControl* k : parent->Children()) got.push_back(k->Name());
    EXPECT_EQ(got, c.order);
  }
}

}  // namespace
}  // namespace mira::test
