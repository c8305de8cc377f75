// Buttons and menus in whole games: scripted clicks and keys, and what the script sees of them
// (events, selection values, properties).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player_run.h"
#include "support/png_bytes.h"

namespace mira::test {
namespace {

// An 8 x 8 picture of one colour.
std::string Square(uint8_t r, uint8_t g, uint8_t b) { return SolidPng(8, r, g, b); }

std::string OneFrame(const std::string& png) { return "frame delay=50\nlayer \"" + png + "\"\n"; }

std::string Var(const std::string& vars, const std::string& name) { return DumpedValues(vars, name); }

GameSources Pictures() {
  return {{"n.png", Square(200, 0, 0)}, {"p.png", Square(0, 0, 200)}, {"c.png", Square(0, 200, 0)},
          {"h.png", Square(200, 200, 0)}, {"n.rimt", OneFrame("n.png")}, {"p.rimt", OneFrame("p.png")},
          {"c.rimt", OneFrame("c.png")},  {"h.rimt", OneFrame("h.png")}};
}

const char* const kButtonProject = R"(title "buttons"
screen 64, 48
start "start.msb"
var int notes = 0
var str sender = ""
var bool g1 = false
var bool g2 = false
var bool g3 = false
var bool h1 = false
var bool h2 = false
var bool a = false
var bool u = false
)";

// ok (0,0) clicks with an animation; g1..g3 a group; h1, h2 a group that may be all up; a scraps
// itself on its click; u is ungrouped and told to be selected.
const char* const kButtonStart = R"(Button name="ok", parent="", source="n.rim", hoversource="h.rim", pressedsource="p.rim", clickedsource="c.rim", left=0, top=0, onnotify="note.msb"
Button name="g1", parent="", source="n.rim", pressedsource="p.rim", left=10, top=0, groupindex=1
Button name="g2", parent="", source="n.rim", pressedsource="p.rim", left=20, top=0, groupindex=1
Button name="g3", parent="", source="n.rim", pressedsource="p.rim", left=30, top=0, groupindex=1
Button name="h1", parent="", source="n.rim", pressedsource="p.rim", left=10, top=10, groupindex=2, allowallup=true
Button name="h2", parent="", source="n.rim", pressedsource="p.rim", left=20, top=10, groupindex=2, allowallup=true
Button name="a", parent="", source="n.rim", left=0, top=20, autoscrap=true, onnotify="note.msb"
Button name="u", parent="", source="n.rim", left=10, top=20, selected=true
Label top
Calc g1 = GetProp("g1", PR_SELECTED); g2 = GetProp("g2", PR_SELECTED); g3 = GetProp("g3", PR_SELECTED)
Calc h1 = GetProp("h1", PR_SELECTED); h2 = GetProp("h2", PR_SELECTED); a = Exists("a"); u = GetProp("u", PR_SELECTED)
If @KeyClick[83]
    GameSave slot=1, text="start.msb", value=8, caption="buttons"
If @KeyClick[76]
    GameLoad slot=1
Wait duration=16
Jump "start.msb", label=top
)";

TEST(ChoiceRun, ButtonsClickOnlyWhenReleasedOverThemAndKeepTheirGroups) {
  TempDir work;
  GameSources src = Pictures();
  src["mira.mpt"] = kButtonProject;
  src["start.mst"] = kButtonStart;
  src["note.mst"] = "Calc notes = notes + 1; sender = @Sender\n";
  const std::string game = BuildTestGame(work, src);
  work.Write("input.txt", R"(# pressed and released outside: no click
5 down 4 4
7 move 60 40
9 up
# pressed, dragged off and back, released inside: a click
12 down 4 4
14 move 60 40
16 move 5 5
18 up
# the selected member of a group stays selected; another takes the selection
22 click 14 4
26 click 24 4
# a group that may be all up lets its selected member go
30 click 14 14
# a button without a clicked picture scraps itself
34 click 4 24
38 move 60 40
)");
  const std::string with_load = work.Read("input.txt") + "28 key s\n29 keyup s\n44 key l\n45 keyup l\n";
  const std::vector<std::string> args = {"--headless", "--frames", "50", "--input", work / "input.txt",
                                         "--dump-vars", work / "vars.jsonl", game};
  PlayerResult run = RunPlayer(work, args);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::string vars = work.Read("vars.jsonl");
  EXPECT_EQ(Var(vars, "notes"), "2") << vars;
  EXPECT_EQ(Var(vars, "sender"), "\"a\"");
  EXPECT_EQ(Var(vars, "g1") + Var(vars, "g2") + Var(vars, "g3"), "falsetruefalse");
  EXPECT_EQ(Var(vars, "h1") + Var(vars, "h2"), "falsefalse");
  EXPECT_EQ(Var(vars, "a"), "false");
  EXPECT_EQ(Var(vars, "u"), "false");

  // Saved after the second group's click and loaded at the end: the selections of then, the
  // scrapped button back, and the same picture as at the save.
  work.Write("input.txt", with_load);
  run = RunPlayer(work, {"--headless", "--frames", "29", "--input", work / "input.txt", "--screenshot",
                         work / "saved.png", game});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  run = RunPlayer(work, {"--headless", "--frames", "50", "--input", work / "input.txt", "--dump-vars",
                         work / "vars.jsonl", "--screenshot", work / "loaded.png", game});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  vars = work.Read("vars.jsonl");
  EXPECT_EQ(Var(vars, "g1") + Var(vars, "g2") + Var(vars, "g3"), "falsetruefalse") << vars;
  EXPECT_EQ(Var(vars, "h1") + Var(vars, "a"), "truetrue");
  EXPECT_EQ(work.Read("saved.png"), work.Read("loaded.png"));
}

const char* const kMenuProject = R"(title "menus"
screen 160, 120
start "start.msb"
var int opened = 0
var int closed = 0
var str picked = ""
var int pidx = -1
var str arg = ""
var str history = ""
var int mtop = -1
var bool chk = false
var bool mex = false
var int eidx = 0
var int tclamp = -1
var int tclamp1 = -1
var int io = -1
var bool mex_before = true
var int eidx_before = 0
)";

// m: ten items in four rows that grow open over 200 ms and close on a right click; e: an empty
// menu that has the keys once m is gone; c: a list whose TopIndex a script pushes too far.
const char* const kMenuStart = R"(Menu name="c", parent="", left=100, top=60, fontheight=12, rowcount=4, text="0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9"
SetProp "c", property=PR_TOPINDEX, value=100
GetProp "c", property=PR_TOPINDEX, result="tclamp"
SetProp "c", property=PR_ROWCOUNT, value=0
SetProp "c", property=PR_TOPINDEX, value=100
GetProp "c", property=PR_TOPINDEX, result="tclamp1"
ObjDel "c"
Menu name="e", parent="", left=100, top=0, fontheight=12, text="\r\n"
Menu name="m", parent="", left=20, top=20, fontheight=12, rowcount=4, delay=200, rclickscrap=true, text="a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n", onselect="sel.msb", onopened="opened.msb", onclosed="closed.msb"
Calc SetCheck("m", 2, true); io = IndexOfMenu("m", "C")
Label top
If Exists("m")
    Calc mtop = GetProp("m", PR_TOPINDEX); chk = GetCheck("m", 2)
Calc mex = Exists("m"); eidx = GetProp("e", PR_INDEX)
If @KeyClick[83]
    GameSave slot=1, text="start.msb", value=10, caption="menu"
If @KeyClick[76]
    Calc mex_before = mex; eidx_before = eidx
    GameLoad slot=1
Wait duration=16
Jump "start.msb", label=top
)";

GameSources MenuGame() {
  return {{"mira.mpt", kMenuProject},
          {"start.mst", kMenuStart},
          {"sel.mst", "Calc picked = @SelStr; pidx = @SelIndex; arg = @ParamStr[0] ~ \"/\" ~ @ParamStr[1]; history = history ~ arg ~ \" \"\n"},
          {"opened.mst", "Calc opened = opened + 1\n"},
          {"closed.mst", "Calc closed = closed + 1\n"}};
}

TEST(ChoiceRun, MenusChooseByKeysScrollWithTheHoverCloseOnARightClickAndComeBackWithALoad) {
  TempDir work;
  const std::string game = BuildTestGame(work, MenuGame());
  std::string input;
  for (int f = 20; f <= 36; f += 2) input += std::to_string(f) + " key down\n" + std::to_string(f + 1) + " keyup down\n";
  input += R"(40 key s
41 keyup s
44 key pagedown
45 keyup pagedown
48 key return
49 keyup return
52 rclick 25 25
60 move 150 110
80 key down
81 keyup down
90 key l
91 keyup l
96 key return
97 keyup return
100 click 22 22
)";
  work.Write("input.txt", input);
  PlayerResult run = RunPlayer(work, {"--headless", "--frames", "110", "--input", work / "input.txt", "--dump-vars",
                                      work / "vars.jsonl", game});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::string vars = work.Read("vars.jsonl");
  // TopIndex is held to count - RowCount, RowCount 0 counting as 1.
  EXPECT_EQ(Var(vars, "tclamp"), "6") << vars;
  EXPECT_EQ(Var(vars, "tclamp1"), "9");
  EXPECT_EQ(Var(vars, "io"), "2");
  EXPECT_EQ(Var(vars, "opened"), "1");
  // Page Down from item 8 of ten stops at item 9, which is chosen by Enter; after the load
  // below, item 8 is chosen, and then by a click the first row in view, item 5 (the event's
  // arguments are the item and its index).
  EXPECT_EQ(Var(vars, "history"), "\"j/9 i/8 f/5 \"");
  // The right click closed the menu, which went away once its closing event was handled; the
  // empty menu then had the keys and did nothing with them.
  EXPECT_EQ(Var(vars, "closed"), "1");
  EXPECT_EQ(Var(vars, "mex_before"), "false");
  EXPECT_EQ(Var(vars, "eidx_before"), "-1");
  // The game saved where item 8 was hovered and loaded again: the list scrolled as then, its
  // check kept, and Enter chooses item 8.
  EXPECT_EQ(Var(vars, "mtop"), "5") << run.err << run.out;
  EXPECT_EQ(Var(vars, "chk"), "true");
  EXPECT_EQ(Var(vars, "picked"), "\"f\"");
  EXPECT_EQ(Var(vars, "pidx"), "5");

  // The loaded menu draws what the saved one showed.
  RunPlayer(work, {"--headless", "--frames", "42", "--input", work / "input.txt", "--screenshot", work / "saved.png",
                   game});
  RunPlayer(work, {"--headless", "--frames", "94", "--input", work / "input.txt", "--screenshot",
                   work / "loaded.png", game});
  EXPECT_EQ(work.Read("saved.png"), work.Read("loaded.png"));
}

}  // namespace
}  // namespace mira::test
