// Saving and loading the scene: the same picture after a round trip, old layouts, damaged data.
#include <gtest/gtest.h>

#include "common/error.h"
#include "data/encodings.h"
#include "scene_fixture.h"

namespace mira::test {
namespace {

// The layout version passed to every load of a stream written by SaveToStream. OldWriter uses it
// for the current layout as well.
constexpr int32_t kVersion = 128;

// A scene with nesting, clipping, priorities, a hidden control and controls on both screens.
void BuildScene(SceneTest& t, TMiraBaseList& scene, std::vector<TFillControl*>& made) {
  (void)t;
  // Works like the fixture's Make but takes an explicit parent, so a control can be put on the
  // inactive screen. It also records each control in made.
  auto make = [&](const std::string& name, TMiraControl* parent, TRect r, int32_t color) {
    TFillControl* c = scene.New<TFillControl>();
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    c->SetIntProp(PR_COLOR, color);
    made.push_back(c);
    return c;
  };
  TMiraBase* s0 = scene.ActiveScreen();
  s0->SetIntProp(PR_COLOR, 0x203040);
  TFillControl* a = make("a", s0, {2, 2, 40, 30}, 0x0000FF);
  TFillControl* b = make("b", a, {5, 5, 60, 20}, 0x00FF00);
  // Clips b, which already reaches beyond a's right edge, so clipping shows in the picture.
  b->SetIntProp(PR_CLIPLEFT, 3);
  b->SetIntProp(PR_CLIPWIDTH, 20);
  b->SetIntProp(PR_CLIPHEIGHT, 8);
  TFillControl* c = make("c", s0, {30, 20, 60, 45}, 0xFF0000);
  // The negative priority and the offset change draw order and position, so both must survive the
  // round trip.
  c->SetIntProp(PR_PRIORITY, -1);
  c->SetIntProp(PR_OFFSETX, 4);
  TFillControl* d = make("d", c, {1, 1, 6, 6}, 0xFFFFFF);
  d->SetVisible(false);
  // e carries the non-geometric fields that the round-trip test reads back after loading.
  TFillControl* e = make("e", s0, {50, 0, 64, 10}, 0x00FFFF);
  e->SetStrProp(PR_TAG, "tagged");
  e->SetIntProp(PR_IGNOREMOUSE, IM_CLICK);
  e->SetStrProp(PR_CURSOR, "x.cur");
  e->SetFlagProp(PR_HANDLEKEY, true);
  e->SetStrProp(PR_ONKEYDOWN, "kd");
  make("f", scene.InactiveScreen(), {0, 0, 10, 10}, 0x808080);
  // A cabinet that holds a full-screen child. After loading, the test checks that kept is still
  // under cab.
  TMiraCabinet* cab = scene.New<TMiraCabinet>();
  cab->SetName("cab");
  cab->SetParent(s0);
  TFillControl* kept = make("kept", cab, {0, 0, 64, 48}, 0xFFFFFF);
  (void)kept;
}

// Marks the whole screen dirty so everything redraws, then clears the dirty list. Returns the raw
// surface bytes, Pitch times Height.
std::vector<uint8_t> Draw(TMiraBaseList& scene, int i) {
  TMiraBase& s = *scene.Screen(i);
  s.AddFullDirtyRect();
  s.Draw();
  s.DirtyRects.Clear();
  const uint8_t* p = s.Surface.Lock(0, 0);
  return std::vector<uint8_t>(p, p + s.Surface.Pitch() * s.Surface.Height());
}

// Rewinds to 0 so the caller can load from the start.
TMemoryStream Saved(const TMiraBaseList& scene) {
  TMemoryStream m;
  scene.SaveToStream(m);
  m.SetPosition(0);
  return m;
}

using SceneStreamTest = SceneTest;

TEST_F(SceneStreamTest, RoundTripDrawsTheSamePicture) {
  std::vector<TFillControl*> made;
  BuildScene(*this, scene, made);
  TMiraControl* e = scene.FindControl("e");
  scene.SetFocus(e);
  e->SetStrProp(PR_ONLBTNDOWN, "down");
  // The queued event, its arguments and the RunMark of 77 must all come back attached to the
  // loaded e.
  e->PostEvent(PR_ONLBTNDOWN, {"3", "-4"});
  scene.EventQueue[0].RunMark = 77;
  TMemoryStream m = Saved(scene);

  // The load size 8x8 is replaced by the stream's size, as the width and height checks show.
  TMiraBaseList loaded(8, 8);
  loaded.LoadFromStream(m, kVersion);
  // The loader must consume exactly the bytes written.
  EXPECT_EQ(m.Remaining(), 0);
  EXPECT_EQ(loaded.Width(), kW);
  EXPECT_EQ(loaded.Height(), kH);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Draw(loaded, i), Draw(scene, i)) << "screen " << i;

  // Every field came back, and saving again gives the same bytes.
  TMemoryStream again = Saved(loaded);
  // Saving the loaded scene again gives identical bytes, so no field was lost or altered.
  EXPECT_EQ(again.Bytes(), m.Bytes());
  TMiraControl* le = loaded.FindControl("e");
  ASSERT_NE(le, nullptr);
  EXPECT_EQ(loaded.Focus(), le);
  EXPECT_FALSE(loaded.RefocusRequested());
  ASSERT_EQ(loaded.EventQueue.Count(), 1);
  EXPECT_EQ(loaded.EventQueue[0].Target, le);
  EXPECT_EQ(loaded.EventQueue[0].RunMark, 77);
  EXPECT_EQ(loaded.EventQueue[0].Args, (std::vector<std::string>{"3", "-4"}));
  EXPECT_EQ(le->GetStrProp(PR_TAG), "tagged");
  EXPECT_EQ(le->GetStrProp(PR_CURSOR), "x.cur");
  EXPECT_EQ(le->IgnoreMouse(), IM_CLICK);
  EXPECT_EQ(loaded.FindControl("kept")->GetParent(), loaded.FindControl("cab"));
  EXPECT_EQ(loaded.FindControl("f")->GetBase(), loaded.Screen(1));
}

// Neither the prefixed system child nor the child marked for deletion is written. Only "kept"
// remains in the record.
TEST_F(SceneStreamTest, SystemAndMarkedChildrenAreNotSaved) {
  TFillControl* a = Make("a", {0, 0, 10, 10});
  TFillControl* sys = Make(std::string("\x01") + "snap", a, {0, 0, 1, 1});
  TFillControl* gone = Make("gone", a, {0, 0, 1, 1});
  Make("kept", a, {0, 0, 1, 1});
  scene.MarkForDeletion(gone);
  (void)sys;
  TMemoryStream m;
  a->SaveToStream(m);
  // The child count sits right after the control's own fields.
  TMemoryStream tail;
  TFillControl probe(nullptr);
  // probe's record has an empty name and no children, so its last 4 bytes are the child count. a's
  // name is one byte longer, which moves that count to offset size-4+1.
  probe.SaveToStream(tail);  // a record without children, to find where the count is
  m.SetPosition(tail.GetSize() - 4 + 1);  // the name "a" is one byte longer than ""
  // The count reads 1 because only "kept" was written.
  EXPECT_EQ(StreamReadInt(m), 1);
  TMiraBaseList loaded(8, 8);
  RegisterFillControl();
  m.SetPosition(0);
  TFillControl* copy = loaded.New<TFillControl>();
  copy->SetParent(loaded.ActiveScreen());
  // Loading a's record into copy rebuilds the single saved child.
  copy->LoadFromStream(m, kVersion);
  ASSERT_EQ(copy->ChildCount(), 1);
  EXPECT_EQ(copy->GetChild(0)->Name(), "kept");
}

// The layout of an old save, written field by field.
struct OldWriter {
  TMemoryStream m;
  int32_t version;
  void Int(int32_t v) { StreamWriteInt(m, v); }
  void Byte(uint8_t b) { m.Write(&b, 1); }
  void Str(const std::string& s) { StreamWriteStr(m, s); }
  void Control(const std::string& name, int32_t left, int32_t children = 0) {
    Str(name);
    Int(0);
    if (version > 103) Int(0);
    if (version >= 120) Str("");
    for (int32_t v : {left, 0, 10, 10, 0, 0}) Int(v);
    Byte(0);
    if (version > 103) {
      for (int i = 0; i < 4; ++i) Int(0);
      Byte(0);
    }
    Byte(1);
    Int(0xFF);
    for (int i = 0; i < 4; ++i) Int(0);
    Byte(0);
    Str("");         // cursor
    Str("move");     // OnMouseMove
    if (version > 101) Str("in");
    for (int i = 0; i < 7; ++i) Str("");
    if (version > 117) {
      // In layouts above 117 this byte 1 is what makes HandleKey() read true, as OldLayouts
      // checks.
      Byte(1);
      for (int i = 0; i < 5; ++i) Str("");
    }
    Int(children);
  }
};

TEST_F(SceneStreamTest, OldLayouts) {
  struct Case {
    int32_t version;
    bool focus_read;
  };
  // The versions straddle each threshold: 113/118 for the mark width, and 118/119 for the stored
  // focus name.
  for (const Case& c : {Case{107, false}, Case{113, false}, Case{118, false}, Case{119, true}, Case{120, true}}) {
    OldWriter w{{}, c.version};
    // Width 32, height 16, then 1, which loads as the active index.
    w.Int(32), w.Int(16), w.Int(1);
    w.Control("s0", 0, 1);
    w.Byte(LT_BOX);
    w.Control("child", 7);
    w.Control("s1", 0);
    w.Int(0);  // components
    w.Int(1);  // one event
    w.Str("h"), w.Str("child"), w.Byte(36);
    // Up to 113 the mark is one byte, and the 3 written here loads as RunMark 1. The int form
    // keeps 3.
    if (c.version <= 113) w.Byte(3);  // a one-byte mark
    else w.Int(3);
    w.Int(0);
    // The focus name exists only from 119 on.
    if (c.focus_read) w.Str("child");
    w.m.SetPosition(0);
    TMiraBaseList loaded(8, 8);
    loaded.LoadFromStream(w.m, c.version);
    // A loader that read one field too many or too few for this version would leave bytes or run
    // short.
    EXPECT_EQ(w.m.Remaining(), 0) << c.version;
    EXPECT_EQ(loaded.ActiveIndex(), 1);
    TMiraControl* child = loaded.FindControl("child");
    ASSERT_NE(child, nullptr) << c.version;
    EXPECT_EQ(child->GetBase(), loaded.Screen(0));
    EXPECT_EQ(child->Left(), 7);
    EXPECT_EQ(child->GetStrProp(PR_ONMOUSEIN), c.version > 101 ? "in" : "");
    EXPECT_EQ(child->HandleKey(), c.version > 117);
    ASSERT_EQ(loaded.EventQueue.Count(), 1);
    EXPECT_EQ(loaded.EventQueue[0].RunMark, c.version <= 113 ? 1 : 3);
    EXPECT_EQ(loaded.EventQueue[0].Target, child);
    EXPECT_EQ(loaded.Focus() == child, c.focus_read) << c.version;
  }
}

TEST_F(SceneStreamTest, DamagedRecordsRaiseAndLeaveAnEmptyScene) {
  std::vector<TFillControl*> made;
  BuildScene(*this, scene, made);
  const std::vector<uint8_t> good = Saved(scene).Bytes();
  // Every truncation either still loads or raises a data error; none crashes.
  for (size_t n = 0; n < good.size(); n += 7) {
    TMemoryStream m;
    m.Write(good.data(), int64_t(n));
    m.SetPosition(0);
    TMiraBaseList loaded(8, 8);
    try {
      loaded.LoadFromStream(m, kVersion);
    } catch (const EDataError&) {
      EXPECT_EQ(loaded.ObjectCount(), 0);
      EXPECT_EQ(loaded.Screen(0)->ChildCount(), 0);
    }
  }
}

TEST_F(SceneStreamTest, BadCountsKindsAndSizes) {
  auto load = [](OldWriter& w) {
    w.m.SetPosition(0);
    TMiraBaseList loaded(8, 8);
    loaded.LoadFromStream(w.m, w.version);
  };
  {
    OldWriter w{{}, kVersion};
    // A size too large and a negative width are both rejected before any records are read.
    w.Int(100000), w.Int(100000), w.Int(0);
    EXPECT_THROW(load(w), EDataError);
  }
  {
    OldWriter w{{}, kVersion};
    w.Int(-5), w.Int(8), w.Int(0);
    EXPECT_THROW(load(w), EDataError);
  }
  {
    OldWriter w{{}, kVersion};
    w.Int(8), w.Int(8), w.Int(0);
    // A child count of 0x7FFFFFFF, far beyond the bytes left, must raise.
    w.Control("s0", 0, 0x7FFFFFFF);  // more children than bytes
    EXPECT_THROW(load(w), EDataError);
  }
  // Each of these kinds is refused as a child. The trailing component count, event count and focus
  // complete the stream, so only the kind is at fault.
  for (uint8_t kind : {uint8_t(LT_NONE), uint8_t(LT_AUDIO), uint8_t(LT_MAP), uint8_t(99), uint8_t(LT_SOUND)}) {
    OldWriter w{{}, kVersion};
    w.Int(8), w.Int(8), w.Int(0);
    w.Control("s0", 0, 1);
    w.Byte(kind);
    w.Control("child", 0);
    w.Control("s1", 0);
    w.Int(0), w.Int(0), w.Str("");
    EXPECT_THROW(load(w), EDataError) << int(kind);
  }
  {
    // Component count 1 followed by an LT_BOX record must raise.
    OldWriter w{{}, kVersion};  // a control saved where only components may stand
    w.Int(8), w.Int(8), w.Int(0);
    w.Control("s0", 0);
    w.Control("s1", 0);
    w.Int(1);
    w.Byte(LT_BOX);
    w.Control("x", 0);
    w.Int(0), w.Str("");
    EXPECT_THROW(load(w), EDataError);
  }
  {
    OldWriter w{{}, kVersion};  // children nested deeper than any scene
    w.Int(8), w.Int(8), w.Int(0);
    // Each of the 300 levels holds one cabinet child. This depth must raise EDataError.
    for (int i = 0; i < 300; ++i) {
      w.Control("n" + std::to_string(i), 0, 1);
      w.Byte(LT_CABINET);
    }
    w.Control("leaf", 0);
    EXPECT_THROW(load(w), EDataError);
  }
}

// The same rule as a live clash applies: the later "same" keeps the name, and the earlier one
// becomes same_2. Left values 1 and 2 tell them apart.
TEST_F(SceneStreamTest, DuplicateNamesInARecordAreMadeUnique) {
  OldWriter w{{}, kVersion};
  w.Int(8), w.Int(8), w.Int(0);
  w.Control("s0", 0, 2);
  w.Byte(LT_BOX);
  w.Control("same", 1);
  w.Byte(LT_BOX);
  w.Control("same", 2);
  w.Control("s1", 0);
  w.Int(0), w.Int(0), w.Str("");
  w.m.SetPosition(0);
  TMiraBaseList loaded(8, 8);
  loaded.LoadFromStream(w.m, kVersion);
  EXPECT_EQ(loaded.FindControl("same")->Left(), 2);
  EXPECT_EQ(loaded.FindControl("same_2")->Left(), 1);
}

// Reset drops objects and events but keeps the size, screen 0's name and the mouse position on
// both screens.
TEST_F(SceneStreamTest, ResetKeepsSizeAndMouse) {
  Make("a", {0, 0, 4, 4});
  scene.MouseMove(9, 7);
  scene.EventQueue.PostEvent(nullptr, "x", {}, 1);
  scene.Reset();
  EXPECT_EQ(scene.ObjectCount(), 0);
  EXPECT_EQ(scene.EventQueue.Count(), 0);
  EXPECT_EQ(scene.Width(), kW);
  EXPECT_EQ(scene.Screen(1)->Surface.Width(), kW);
  EXPECT_EQ(scene.Screen(1)->MouseX, 9);
  EXPECT_EQ(scene.Screen(0)->MouseY, 7);
  EXPECT_EQ(scene.Screen(0)->Name(), "\x01" "BASE0");
}

}  // namespace
}  // namespace mira::test
