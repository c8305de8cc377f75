// GetProp and SetProp, and the commands that act on one named component: ObjDel, MediaPlay and
// FormatHist.
#include "command_game.h"
#include "script/commands.h"

namespace mira::test {
namespace {

TEST(Properties, SetPropAndGetPropGoThroughThePropertyTable) {
  Game g(Pages{{"start.msb", R"(
VarNew "x", kind=int, value=0
VarNew "nm", kind=str, value=""
VarNew "vis", kind=bool, value=false
VarNew "w", kind=str, value="untouched"
GaugeNew PR_NAME="g", PR_PARENT="", PR_WIDTH=10, PR_VISIBLE=true
SetProp "g", property=PR_LEFT, value="40"
SetProp "g", property=PR_WIDTH, value={}
SetProp "g", property=PR_FONTSTYLE, value=31
SetProp "", property=PR_COLOR, value=255
GetProp "g", property=PR_LEFT, result="x"
GetProp "g", property=PR_NAME, result="nm"
GetProp "g", property=PR_VISIBLE, result="vis"
GetProp "g", property=PR_WIDTH, result="w"
GetProp "nobody", property={}, result="x"
SetProp "nobody", property={}, value=1
GetProp "g", property=PR_LEFT, result="missing"
Calc done = 1
)"}});
  g.vars.NewVariable("done", PT_INT);
  g.Start();
  g.Frames(1);
  EXPECT_EQ(g.Int("done"), 1);  // a missing component or variable is no error
  TProbe* p = g.Probe("g");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(g.Int("x"), 40);  // the text "40" converted to the property's integer
  EXPECT_EQ(g.Str("nm"), "g");
  EXPECT_EQ(g.Int("vis"), 1);
  EXPECT_EQ(g.Str("w"), "10");  // written with the property's type, read as the variable's
  EXPECT_EQ(p->GetIntProp(PR_WIDTH), 10);      // a value expression without value changes nothing
  EXPECT_EQ(p->GetIntProp(PR_FONTSTYLE), 15);  // only the four style bits are kept
  EXPECT_EQ(g.scene.ActiveScreen()->Color(), 255);  // an empty name is the active screen
  EXPECT_EQ(g.vars.Find("missing"), nullptr);
}

TEST(Properties, APropertyNumberWithoutValueIsAnError) {
  Game g(Pages{{"start.msb", R"(
GaugeNew PR_NAME="g"
GetProp "g", property={}, result="x"
SetProp "g", property={}, value=1
)"}});
  g.vars.NewVariable("x", PT_INT);
  g.Start();
  g.Frames(1);
  for (int32_t index : {1, 2}) {
    TCommand* cmd = g.Command(index);
    TPage* page = cmd->Page();
    int32_t pc = index;
    try {
      cmd->Execute(*g.calls, page, pc);
      ADD_FAILURE() << cmd->CommandName() << " raised nothing";
    } catch (const EMiraError& e) {
      EXPECT_STREQ(e.what(), "プロパティ指定が不正です") << cmd->CommandName();
    }
  }
  // In a running game the failing command stays current and the script goes no further.
  g.Frames(2);
  EXPECT_EQ(g.calls->PC(), 1);
}

TEST(Properties, ObjDelMarksAndFreesAtTheNextUpdate) {
  Game g(Pages{{"start.msb", R"(
GaugeNew PR_NAME="g", PR_PARENT=""
ObjDel "g"
ObjDel ""
ObjDel "nobody"
GaugeNew PR_NAME="g", PR_PARENT=""
)"}});
  g.Start();
  g.calls->RunFrame();
  ASSERT_EQ(g.scene.ObjectCount(), 2);
  TMiraObject* old = g.scene.Object(0);
  EXPECT_TRUE(g.scene.IsMarkedForDeletion(old));
  EXPECT_EQ(old->Name(), "");  // the name was free at once for the new component
  EXPECT_EQ(g.scene.Object(1)->Name(), "g");
  EXPECT_FALSE(g.scene.IsMarkedForDeletion(g.scene.Object(1)));
  g.scene.Update(16);
  EXPECT_EQ(g.scene.ObjectCount(), 1);
  EXPECT_EQ(g.scene.ActiveScreen()->Children().size(), 1u);
}

TEST(Properties, MediaPlayReplaysAndFormatHistCopiesTheWindowsFormat) {
  Game g(Pages{{"start.msb", R"(
GaugeNew PR_NAME="g", PR_FONTHEIGHT=20, PR_FONTBORDER=2, PR_FONTSHADOW=3, PR_WIDTH=300, PR_HEIGHT=200, PR_LINESPACE=4
MediaPlay "g"
MediaPlay "nobody"
FormatHist "nobody"
FormatHist ""
Calc done = 1
)"}});
  g.vars.NewVariable("done", PT_INT);
  g.vars.hist_format = {1, 1, 1, 1, 1, 1};
  g.Start();
  g.Frames(1);
  EXPECT_EQ(g.Int("done"), 1);
  ASSERT_NE(g.Probe("g"), nullptr);
  EXPECT_EQ(g.Probe("g")->replays, 1);
  EXPECT_EQ(g.vars.hist_format, (std::array<int32_t, 6>{1, 1, 1, 1, 1, 1}));  // no window named

  Game h(Pages{{"start.msb", R"(
GaugeNew PR_NAME="g", PR_FONTHEIGHT=20, PR_FONTBORDER=2, PR_FONTSHADOW=3, PR_WIDTH=300, PR_HEIGHT=200, PR_LINESPACE=4
FormatHist "g"
)"}});
  h.Start();
  h.Frames(1);
  EXPECT_EQ(h.vars.hist_format, (std::array<int32_t, 6>{20, 2, 3, 300, 200, 4}));
}

}  // namespace
}  // namespace mira::test
