// Whole pages written in the game builder's text form, run through the interpreter frame by
// frame (no window).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "scene/mira_control.h"
#include "support/page_game.h"

namespace mira {
namespace {

using test::Pages;
using Game = test::PageGame;

TEST(Interpreter, NestedBlocksAndLoops) {
  Game g(Pages{{"start.msb", R"(
VarNew "log", kind=str, value=""
VarNew "total", kind=int, value=0
If 1 > 2
    Calc log = log ~ "a"
    If 1 == 1
        Calc log = log ~ "nested"
Elseif 2 > 1
    Calc log = log ~ "b"
Else
    Calc log = log ~ "c"
While i < 10, init=i = 0, step=i = i + 1
    Continue i == 3
    Break i == 6
    Calc total = total + i
Calc log = log ~ "end"
)"}});
  g.vars.NewVariable("i", PT_INT);
  g.calls->StartPage("start.msb");
  g.Frames(1);
  EXPECT_EQ(g.Str("log"), "bend");
  EXPECT_EQ(g.Int("total"), 0 + 1 + 2 + 4 + 5);
  ASSERT_FALSE(g.trace.empty());
  EXPECT_EQ(g.trace[0], "00000000 : start.msb(2)");
  // At the end of the bottom page the program stays there; later frames change nothing.
  int32_t pc = g.calls->PC();
  g.Frames(3);
  EXPECT_EQ(g.calls->PC(), pc);
  EXPECT_EQ(g.Str("log"), "bend");
}

TEST(Interpreter, CallsThreeDeepReturnToTheirCallers) {
  Game g(Pages{{"start.msb", R"(
VarNew "log", kind=str, value=""
VarNew "r", kind=int, value=5
Call "a.msb", label=top, result="r", condition=true, arguments=[1, "two", {}]
Calc log = log ~ "back"
)"},
          {"a.msb", R"(
Calc log = log ~ "skipped"
Label top
VarNew "mine", kind=int, value=1, scope=auto
Call "b.msb"
Calc log = log ~ "a"
)"},
          {"b.msb", R"(
Call "c.msb"  # a left-out condition holds always
Calc log = log ~ "b"
)"},
          {"c.msb", R"(
Calc log = log ~ "c"
Exit
Calc log = log ~ "never"
)"}});
  g.calls->StartPage("start.msb");
  g.Frames(1);
  EXPECT_EQ(g.Str("log"), "cbaback");
  EXPECT_EQ(g.calls->StackCount(), 0);
  EXPECT_EQ(g.vars.Find("mine"), nullptr);  // the called page's locals went with its frame
  EXPECT_EQ(g.Int("r"), 0);                 // the result slot of a page that set none
}

TEST(Interpreter, ArgumentsResultsAndSender) {
  Game g(Pages{{"start.msb", R"(
VarNew "r", kind=str, value=""
VarNew "log", kind=str, value=""
Call "sum.msb", result="r", condition=true, arguments=[2, "three", {}]
Wait
)"},
          {"sum.msb", R"(
%flag 4
Calc @Result = IntToStr(@ParamCount) ~ ":" ~ @ParamStr[1] ~ @ParamStr
)"},
          {"ev.msb", R"(
Calc log = @Sender ~ "/" ~ @ParamStr[0] ~ @ParamStr[1]
)"}});
  g.calls->StartPage("start.msb");
  g.Frames(1);
  EXPECT_EQ(g.Str("r"), "2:three");  // the argument without a value was dropped
  TMiraControl* button = g.scene.New<TMiraControl>();
  button->SetName("button");
  g.Post("ev.msb", button);
  g.Frames(1);
  EXPECT_EQ(g.Str("log"), "button/78");
}

TEST(Interpreter, WaitCountsFramesAfterTheFirst) {
  Game g(Pages{{"start.msb", R"(
VarNew "n", kind=int, value=0
Wait duration=100
Calc n = 1
)"}});
  g.frame_ms = 17;  // about 60 frames a second
  g.calls->StartPage("start.msb");
  int frames = 0;
  while (g.Int("n") != 1 && frames < 50) {
    g.Frames(1);
    ++frames;
  }
  // 100 ms are counted in the seventh frame after the first (6 x 17 = 102).
  EXPECT_EQ(frames, 7);
}

TEST(Interpreter, EventsRunAsHandlersAndNest) {
  Game g(Pages{{"start.msb", R"(
VarNew "log", kind=str, value=""
Wait duration=50, block_events=true
Calc log = log ~ "main"
Wait
)"},
          {"ev1.msb", R"(
Calc log = log ~ "<1"
Wait duration=40
Calc log = log ~ "1>"
)"},
          {"ev2.msb", R"(
Calc log = log ~ "<2"
Label second
Calc log = log ~ "2>"
)"}});
  g.frame_ms = 20;
  g.calls->StartPage("start.msb");
  g.Frames(1);
  g.Post("ev1.mst");  // the extension is replaced by msb
  g.Frames(2);
  EXPECT_EQ(g.Str("log"), "");  // the blocking wait holds the event back
  g.Frames(1);
  // The wait ends; before the next command of the main program the event starts.
  EXPECT_EQ(g.Str("log"), "<1");
  EXPECT_EQ(g.calls->Mode(), 2);  // the handler waits
  g.Post("ev2.msb:second");
  g.Frames(1);
  EXPECT_EQ(g.Str("log"), "<12>");  // started nested at its label, returned at once
  EXPECT_EQ(g.scene.EventQueue.Count(), 1);
  g.Frames(4);
  EXPECT_EQ(g.Str("log"), "<12>1>main");
  EXPECT_NE(std::find(g.trace.begin(), g.trace.end(), "0000003c : <Event>ev1.msb(2)"), g.trace.end());
  EXPECT_EQ(g.calls->Mode(), 0);
  EXPECT_EQ(g.scene.EventQueue.Count(), 0);
  EXPECT_EQ(g.calls->StackCount(), 0);
}

TEST(Interpreter, PageCacheKeepsTenAndDropsTheLeastRecentlyUsed) {
  std::map<std::string, std::string> pages;
  std::string start = "VarNew \"n\", kind=int, value=0\n";
  for (int i = 0; i < 11; ++i) {
    std::string name = "p" + std::to_string(i) + ".msb";
    start += "Call \"" + name + "\", condition=true\n";
    pages[name] = "Calc n = n + 1\n";
  }
  pages["start.msb"] = start;
  Game g(pages);
  g.calls->StartPage("start.msb");
  g.Frames(1);
  EXPECT_EQ(g.Int("n"), 11);
  EXPECT_EQ(g.calls->CachedCount(), 10);
  EXPECT_TRUE(g.calls->IsCached("start.msb"));  // the current page is never dropped
  EXPECT_FALSE(g.calls->IsCached("p0.msb"));
  EXPECT_TRUE(g.calls->IsCached("p10.msb"));
}

TEST(Interpreter, APageThatCannotLoadEndsTheGameOnce) {
  Game g(Pages{{"start.msb", R"(
VarNew "n", kind=int, value=0
Call "missing.msb", condition=true
Calc n = 1
Call "bad.msb", condition=true
Calc n = 2
)"}});
  g.dir.Write("bad.msb", std::string("\x6D\x00\x00\x00\x01\x00\x00\x00\x00", 9) + "cut");
  g.calls->StartPage("start.msb");
  g.Frames(3);
  // A page that no source holds makes the Call do nothing; a damaged one ends the game, once,
  // without leaving a frame behind.
  EXPECT_EQ(g.Int("n"), 1);
  EXPECT_TRUE(g.terminated);
  ASSERT_EQ(g.errors.size(), 1u);
  EXPECT_NE(g.errors[0].find("bad.msb"), std::string::npos) << g.errors[0];
  EXPECT_EQ(g.calls->StackCount(), 0);
}

TEST(Interpreter, SaveInsideACallAndLoadReturnsToTheCaller) {
  Game g(Pages{{"start.msb", R"(
VarNew "log", kind=str, value=""
VarNew "r", kind=int, value=5
Call "sub.msb", result="r", condition=true
Calc log = log ~ "back"
)"},
          {"sub.msb", R"(
VarNew "mine", kind=int, value=3, scope=local
Wait duration=1000
Calc log = log ~ "sub"
)"}});
  g.calls->StartPage("start.msb");
  g.Frames(2);
  ASSERT_EQ(g.calls->StackCount(), 1);
  TMemoryStream interp, variables;
  g.calls->SaveToStream(interp);
  g.vars.SaveGame(variables);

  Game h(Pages{{"start.msb", ""}});  // the same folder is written below
  h.files.SetFolder(g.dir.Path());
  variables.SetPosition(0);
  h.vars.LoadGame(variables, 999);
  interp.SetPosition(0);
  h.calls->LoadFromStream(interp, 999);
  EXPECT_EQ(h.calls->StackCount(), 1);
  EXPECT_EQ(h.vars.Depth(), 1);
  EXPECT_EQ(h.Int("mine"), 3);  // the local of the called page is visible again
  h.Frames(100);
  EXPECT_EQ(h.Str("log"), "subback");
  EXPECT_EQ(h.Int("r"), 5);  // a restored frame has no result variable
}

}  // namespace
}  // namespace mira
