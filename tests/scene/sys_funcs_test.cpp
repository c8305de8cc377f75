// The script's view of the scene: system values and the component functions.
#include <gtest/gtest.h>

#include "expr/expr_fixture.h"
#include "expr/param_system.h"
#include "scene/scene_sys_funcs.h"
#include "scene_fixture.h"

namespace mira::test {
namespace {

// Binds the scene's system values and functions into the expression fixture. a sits at (10,20) on
// the active screen, and b is a's child.
class SceneSysTest : public ExprTest {
 protected:
  SceneSysTest() {
    RegisterSceneSysValues(vars, scene);
    RegisterSceneFuncs(sys, scene);
    a = scene.New<TFillControl>();
    a->SetName("a");
    a->SetParent(scene.ActiveScreen());
    a->SetBounds(10, 20, 30, 40);
    b = scene.New<TFillControl>();
    b->SetName("b");
    b->SetParent(a);
  }
  // Removes the scene functions from sys in the destructor body, before this fixture's scene is
  // destroyed.
  ~SceneSysTest() override { UnregisterSceneFuncs(sys); }
  // Dereferences the lookup, so the name must be a registered value.
  TCustomParam& Sys(const char* name) { return *vars.Find(name)->Value(); }

  TMiraBaseList scene{64, 48};
  TFillControl* a;
  TFillControl* b;
};

TEST_F(SceneSysTest, GetPropAndSetProp) {
  // Function 2 returns a property as text (10, "a", "TRUE"), and function 3 writes one, converting
  // "33" to an integer.
  EXPECT_EQ(Call(2, {S("a"), I(PR_LEFT)}), "10");
  EXPECT_EQ(Call(2, {S("b"), I(PR_PARENT)}), "a");
  EXPECT_EQ(Call(2, {S("a"), I(PR_VISIBLE)}), "TRUE");
  Call(3, {S("a"), I(PR_TOP), S("33")});
  EXPECT_EQ(a->Top(), 33);
  Call(3, {S("nothing"), I(PR_TOP), I(1)});  // no such component: nothing happens
  EXPECT_EQ(Call(2, {S("a"), I(158)}), "<none>");  // the error ends the expression
  EXPECT_EQ(Call(2, {S(""), I(PR_WIDTH)}), "64");  // the active screen
}

// Function 19 reports existence and is FALSE for the empty name, even though that name finds the
// active screen. Function 32 fills the list and returns the count: all names, a's children (kind
// 0), or, for LT_SOUND, 0 with a single empty entry left in the list.
TEST_F(SceneSysTest, ExistsListCompoAndInPrimary) {
  EXPECT_EQ(Call(19, {S("a")}), "TRUE");
  EXPECT_EQ(Call(19, {S("")}), "FALSE");
  EXPECT_EQ(Call(19, {S("zz")}), "FALSE");
  NewVar("list", PT_STR);
  EXPECT_EQ(Call(32, {V("list")}), "2");
  EXPECT_EQ(Var("list").GetStrAt(0), "a");
  EXPECT_EQ(Var("list").GetStrAt(1), "b");
  EXPECT_EQ(Call(32, {V("list"), I(0), S("a")}), "1");  // children of a
  EXPECT_EQ(Var("list").GetStrAt(0), "b");
  EXPECT_EQ(Call(32, {V("list"), I(LT_SOUND)}), "0");
  EXPECT_EQ(Var("list").Count(), 1);
  EXPECT_EQ(Var("list").GetStrAt(0), "");
  EXPECT_EQ(Call(32, {V("list"), I(0), S("nothing")}), "0");  // those without a parent
  EXPECT_EQ(Call(69, {S("b")}), "TRUE");
  b->SetParent(scene.InactiveScreen());
  EXPECT_EQ(Call(69, {S("b")}), "FALSE");
  EXPECT_EQ(Call(69, {S("")}), "FALSE");
}

// a's left is 10 and top is 20. Functions 33/34 subtract them (15→5, 25→5), and 35/36 add them
// (5→15, 5→25). An unknown component returns the value unchanged.
TEST_F(SceneSysTest, CoordinateConversions) {
  EXPECT_EQ(Call(33, {S("a"), I(15)}), "5");
  EXPECT_EQ(Call(34, {S("a"), I(25)}), "5");
  EXPECT_EQ(Call(35, {S("a"), I(5)}), "15");
  EXPECT_EQ(Call(36, {S("a"), I(5)}), "25");
  EXPECT_EQ(Call(33, {S("missing"), I(15)}), "15");
}

TEST_F(SceneSysTest, MouseClickAndKeyValues) {
  TMiraBase& s = *scene.ActiveScreen();
  scene.MouseMove(3, 4);
  scene.MouseDown(true);
  scene.Wheel(true);
  scene.KeyDown(0x41);
  scene.InputStep(16);
  EXPECT_TRUE(Sys("@LClick").AsBool());
  EXPECT_FALSE(Sys("@RClick").AsBool());
  EXPECT_TRUE(Sys("@LPush").AsBool());
  EXPECT_EQ(Sys("@MouseX").AsInt(), 3);
  EXPECT_EQ(Sys("@MouseY").AsInt(), 4);
  EXPECT_TRUE(Sys("@WheelDown").AsBool());
  EXPECT_TRUE(Sys("@KeyPush").GetBoolAt(0x41));
  EXPECT_TRUE(Sys("@KeyPush").GetBoolAt(256));
  EXPECT_FALSE(Sys("@KeyPush").GetBoolAt(257));
  EXPECT_TRUE(Sys("@KeyClick").GetBoolAt(0x41));
  EXPECT_TRUE(Sys("@KeyRepeat").GetBoolAt(0x41));
  EXPECT_EQ(Sys("@KeyPush").Count(), 258);
  // Writing @LClick false clears the screen's LeftClickPrev.
  Sys("@LClick").SetBool(false);
  EXPECT_EQ(s.LeftClickPrev, 0);
  s.CaptureFlags = TMiraBase::CAPTURE_LEFT;
  // A capture by a control hides the left button from @LPush.
  EXPECT_FALSE(Sys("@LPush").AsBool());  // held by a control
  // Writing @MouseX reaches the inactive screen too.
  Sys("@MouseX").SetInt(40);
  EXPECT_EQ(scene.Screen(1)->MouseX, 40);
}

TEST_F(SceneSysTest, SoundDitherAndActiveCompo) {
  bool told = true;
  scene.OnSoundEnabled = [&](bool on) { told = on; };
  Sys("@SoundON").SetBool(false);
  EXPECT_FALSE(scene.SoundEnabled());
  EXPECT_FALSE(told);
  EXPECT_FALSE(Sys("@SoundON").AsBool());
  scene.ClearDirtyRects();
  // Turning dithering on queues one dirty rect on the active screen.
  Sys("@CGDither").SetBool(true);
  EXPECT_TRUE(scene.GetDither());
  EXPECT_EQ(scene.ActiveScreen()->DirtyRects.Count(), 1);
  EXPECT_EQ(Sys("@ActiveCompo").AsString(), "");
  Sys("@ActiveCompo").SetString("b");
  EXPECT_EQ(scene.Focus(), b);
  EXPECT_EQ(Sys("@ActiveCompo").AsString(), "b");
  // b's parent a is hidden, so a name-based focus request to a is refused.
  a->SetVisible(false);  // b is hidden with its parent: not focused by name
  Sys("@ActiveCompo").SetString("a");
  EXPECT_NE(scene.Focus(), a);
  vars.cursor = "c.cur";
  std::string installed;
  scene.OnCursorChange = [&](const std::string& f) { installed = f; };
  scene.MouseMove(60, 40);
  scene.InputStep(16);
  EXPECT_EQ(installed, "c.cur");  // "@Cursor" is the default cursor
}

}  // namespace
}  // namespace mira::test
