// Creator commands: the kind's class, the order and defaults of the initial properties, name and
// parent rules, and a creation that fails half-way.
#include <algorithm>

#include "command_game.h"

namespace mira::test {
namespace {

std::vector<int32_t> WithoutInvalidates(std::vector<int32_t> log) {
  std::erase(log, -1);
  return log;
}

TEST(Creation, AppliesPropertiesInTheFixedOrderAndInvalidatesLast) {
  Game g(Pages{{"start.msb",
                "GaugeNew PR_TAG=\"t\", PR_ONMOUSEOUT=\"out.msb\", PR_ANTIALIAS=true, PR_FONTHOVERBORDER=1, "
                "PR_FONTCOLOR=1, PR_ALPHA=3, PR_BORDERWIDTH=1, PR_BARSIZE=1, PR_COLOR=9, PR_TOP=2, PR_LEFT=1, "
                "PR_HEIGHT=6, PR_WIDTH=5, PR_POSZOOMED=true, PR_ZOOMY=3, PR_ZOOMX=2, PR_SOURCE=\"s\", PR_PARENT=\"\", "
                "PR_NAME=\"g\", PR_CARETX=5, PR_PLAYING=true, PR_COMPOTYPE=9, PR_APPEARX=4, PR_APPEARY=4\n"}});
  g.Start();
  g.Frames(1);
  TProbe* p = g.Probe("g");
  ASSERT_NE(p, nullptr);
  // Name, parent and source first, the zooms and PR_POSZOOMED before the size, the size before the
  // position; the caret, the emission point, PR_PLAYING and the kind are never written.
  const std::vector<int32_t> order = {PR_NAME,  PR_PARENT, PR_SOURCE, PR_ZOOMX, PR_ZOOMY, PR_POSZOOMED,
                                      PR_WIDTH, PR_HEIGHT, PR_LEFT,   PR_TOP,   PR_COLOR, PR_BARSIZE,
                                      PR_BORDERWIDTH, PR_ALPHA, PR_FONTCOLOR, PR_FONTHOVERBORDER,
                                      PR_ANTIALIAS, PR_ONMOUSEOUT, PR_TAG};
  EXPECT_EQ(WithoutInvalidates(p->log), order);
  ASSERT_FALSE(p->log.empty());
  EXPECT_EQ(p->log.back(), -1);
  EXPECT_EQ(p->GetIntProp(PR_CARETX), 7);
  EXPECT_EQ(p->GetIntProp(PR_LEFT), 1);
  EXPECT_EQ(p->GetIntProp(PR_ZOOMX), 2);
  EXPECT_EQ(p->GetStrProp(PR_ONMOUSEOUT), "out.msb");
}

TEST(Creation, ExpressionsWithoutValueGiveTheCreationDefaults) {
  Game g(Pages{{"start.msb",
                "GaugeNew PR_NAME=\"g\", PR_PARENT={}, PR_ALPHA={}, PR_VISIBLE={}, PR_ZOOMX={}, PR_ZOOMY={}, "
                "PR_COLOR={}, PR_FONTHEIGHT={}, PR_VOLUME={}, PR_WAVELEN={}, PR_AMP={}, PR_BARSIZE={}, PR_OVERLAY={}, "
                "PR_REPEAT={}, PR_TEXT={}, PR_SOURCE={}, PR_PARAM1={}\n"}});
  g.scene.SetActiveScreen(1, 0, false);
  g.Start();
  g.Frames(1);
  TProbe* p = g.Probe("g");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetParent(), g.scene.ActiveScreen());  // a parent naming nothing: the active screen
  EXPECT_EQ(g.scene.ActiveScreen(), g.scene.Screen(1));
  EXPECT_TRUE(p->GetFlagProp(PR_VISIBLE));
  EXPECT_TRUE(p->GetFlagProp(PR_OVERLAY));
  EXPECT_FALSE(p->GetFlagProp(PR_REPEAT));
  struct {
    int32_t prop, value;
  } const ints[] = {{PR_ALPHA, 255},    {PR_ZOOMX, 256}, {PR_ZOOMY, 256}, {PR_COLOR, -1}, {PR_FONTHEIGHT, 16},
                    {PR_VOLUME, 1000}, {PR_WAVELEN, 100}, {PR_AMP, 1},    {PR_BARSIZE, 0}};
  for (const auto& c : ints) EXPECT_EQ(p->GetIntProp(c.prop), c.value) << PropInfo(c.prop).constant;
  EXPECT_EQ(p->GetStrProp(PR_TEXT), "");
  EXPECT_EQ(p->GetStrProp(PR_SOURCE), "");
  EXPECT_EQ(p->GetRealProp(PR_PARAM1), 0.0L);
  // Properties the command has no expression for keep what the component made them.
  EXPECT_EQ(p->GetIntProp(PR_FONTSTYLE), 7);
}

TEST(Creation, NameAndParentRules) {
  struct Case {
    const char* fields;
    const char* parent;  // "box", "active", "none"
    bool auto_name;
  } const cases[] = {
      {R"(PR_NAME="g", PR_PARENT="box")", "box", false},
      {R"(PR_NAME="g", PR_PARENT="nobody")", "active", false},
      {R"(PR_NAME="g", PR_PARENT="")", "active", false},
      {R"(PR_NAME="g", PR_PARENT={})", "active", false},
      {R"(PR_NAME="g", PR_LEFT=3)", "none", false},
      {R"(PR_NAME="", PR_PARENT="box")", "box", true},
      {R"(PR_NAME={}, PR_PARENT="box")", "box", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    Game g(Pages{{"start.msb", std::string("GaugeNew ") + c.fields + "\nCalc done = 1\n"}});
    g.vars.NewVariable("done", PT_INT);
    g.scene.SetActiveScreen(1, 0, false);
    TMiraControl* box = g.Control("box", g.scene.Screen(0));
    g.Start();
    g.Frames(1);
    EXPECT_EQ(g.Int("done"), 1);
    TProbe* p = nullptr;
    for (int32_t i = 0; i < g.scene.ObjectCount() && !p; ++i) p = dynamic_cast<TProbe*>(g.scene.Object(i));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Name(), c.auto_name ? "object0" : "g");
    const std::string parent = c.parent;
    TMiraControl* expected = parent == "box" ? box : parent == "active" ? g.scene.ActiveScreen() : nullptr;
    EXPECT_EQ(p->GetParent(), expected);
  }
}

TEST(Creation, AKindWithoutAClassCreatesNothing) {
  Game g(Pages{{"start.msb", R"(
FireNew PR_NAME="fire", PR_PARENT=""
Sound PR_NAME="bgm"
Calc done = 1
)"}});
  g.vars.NewVariable("done", PT_INT);
  g.Start();
  g.Frames(1);
  EXPECT_EQ(g.Int("done"), 1);
  EXPECT_EQ(g.scene.ObjectCount(), 0);
}

// A property that cannot be set raises; the command is retried in later frames, and each attempt
// must take its half-made component away again instead of piling copies up.
TEST(Creation, AFailedCreationLeavesNoComponentBehind) {
  Game g(Pages{{"start.msb", R"(
GaugeNew PR_NAME="bad", PR_PARENT="", PR_TEXT="boom"
Calc done = 1
)"}});
  g.vars.NewVariable("done", PT_INT);
  g.Start();
  g.Frames(4);
  EXPECT_EQ(g.Int("done"), 0);
  EXPECT_EQ(g.scene.ObjectCount(), 0);
  EXPECT_TRUE(g.scene.ActiveScreen()->Children().empty());
  EXPECT_EQ(g.calls->PC(), 0);
}

}  // namespace
}  // namespace mira::test
