// The preview menu in a whole game: a layout built from its text form, driven by scripted moves,
// clicks and keys, with what the script sees (selection values, events and their arguments,
// enabled flags), and a save taken while a button is hovered that loads back to the same state
// and picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player_run.h"
#include "support/png_bytes.h"

namespace mira::test {
namespace {


std::string Var(const std::string& vars, const std::string& name) { return DumpedValues(vars, name); }

// The project's variables are status variables, which a load leaves as they are: the counts run on.
const char* const kProject = R"(title "preview menu"
screen 64, 48
start "start.msb"
var str history = ""
var str ins = ""
var int ends = 0
var str picked = ""
var int pidx = -1
var bool en_a = false
var bool en_b = true
var bool en_x = true
var bool en_b_now = true
var int count = 0
var str en_list = ""
)";

// A hovers with a picture and an overlay; B is disabled by the script; C plays a click picture.
// The pictures live beside the layout's folder, which names them with "..\".
const char* const kLayout = R"(size 40, 20
button "A", x=0, y=0, image="..\\n.rim", hover="..\\h.rim", hover_overlay="..\\o.rim", overlay_x=30, overlay_y=12
button "B", x=10, y=0, image="..\\n.rim", hover="..\\h.rim", disabled="..\\d.rim"
button "C", x=20, y=0, image="..\\n.rim", hover="..\\h.rim", click="..\\c.rim"
)";

const char* const kStart = R"(PrevMenuNew name="pm", parent="", source="menus\\m.prv", left=4, top=4, onselect="sel.msb", onmapin="in.msb", onplayend="end.msb"
Calc SetEnabled("pm", "B", false); en_a = GetEnabled("pm", "A"); en_b = GetEnabled("pm", 1); en_x = GetEnabled("pm", "none"); count = GetProp("pm", PR_COUNT)
Menu name="lst", parent="", text="x\r\ny"
Calc en_list = GetEnabled("lst", 1) ~ "/" ~ GetEnabled("lst", 2); SetEnabled("lst", 1, false); en_list = en_list ~ "/" ~ GetEnabled("lst", 1)
ObjDel "lst"
Label top
Calc en_b_now = GetEnabled("pm", "B")
If @KeyClick[69]
    Calc SetEnabled("pm", 1, true)
If @KeyClick[83]
    GameSave slot=1, text="start.msb", value=11, caption="menu"
If @KeyClick[76]
    GameLoad slot=1
Wait duration=16
Jump "start.msb", label=top
)";

GameSources Game() {
  return {{"mira.mpt", kProject},
          {"start.mst", kStart},
          {"menus/m.prvt", kLayout},
          {"n.png", SolidPng(8, 200, 0, 0)},
          {"h.png", SolidPng(8, 200, 200, 0)},
          {"d.png", SolidPng(8, 60, 60, 60)},
          {"o.png", SolidPng(4, 0, 0, 200)},
          {"c1.png", SolidPng(8, 0, 200, 0)},
          {"c2.png", SolidPng(8, 0, 100, 0)},
          {"n.rimt", "frame delay=50\nlayer \"n.png\"\n"},
          {"h.rimt", "frame delay=50\nlayer \"h.png\"\n"},
          {"d.rimt", "frame delay=50\nlayer \"d.png\"\n"},
          {"o.rimt", "frame delay=50\nlayer \"o.png\"\n"},
          {"c.rimt", "frame delay=50\nlayer \"c1.png\"\nframe delay=50\nlayer \"c2.png\"\n"},
          {"sel.mst", "Calc picked = @SelStr; pidx = @SelIndex; history = history ~ @ParamStr[0] ~ \"/\" ~ @ParamStr[1] ~ \" \"\n"},
          {"in.mst", "Calc ins = ins ~ @ParamStr[0]\n"},
          {"end.mst", "Calc ends = ends + 1\n"}};
}

TEST(PrevMenuRun, MouseAndKeysChooseEnabledButtonsAndALoadBringsTheHoverBack) {
  TempDir work;
  const std::string game = BuildTestGame(work, Game());
  work.Write("input.txt", R"(# hover A, then the disabled B (no hover), then click C, which plays its click picture
5 move 6 6
8 move 16 6
11 click 26 6
# the keys pass over B to A, and Enter chooses it
30 key right
31 keyup right
34 key return
35 keyup return
# saved while A is hovered (its overlay gone with the click); B enabled and the pointer gone;
# the load brings back A hovered and B disabled
40 key s
41 keyup s
44 key e
45 keyup e
46 move 60 40
50 key l
51 keyup l
56 key return
57 keyup return
)");
  PlayerResult run = RunPlayer(work, {"--headless", "--frames", "62", "--input", work / "input.txt", "--dump-vars",
                                      work / "vars.jsonl", game});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string vars = work.Read("vars.jsonl");
  EXPECT_EQ(Var(vars, "count"), "3") << vars;
  EXPECT_EQ(Var(vars, "en_a") + Var(vars, "en_b") + Var(vars, "en_x"), "truefalsefalse");
  // The items of a list can always be chosen: one it has is enabled, whatever SetEnabled says.
  EXPECT_EQ(Var(vars, "en_list"), "\"TRUE/FALSE/TRUE\"");
  EXPECT_EQ(Var(vars, "ins"), "\"ACA\"");
  EXPECT_EQ(Var(vars, "history"), "\"C/2 A/0 A/0 \"");
  EXPECT_EQ(Var(vars, "picked") + Var(vars, "pidx"), "\"A\"0");
  // C's end came once its click picture had played; A has none and ends at once.
  EXPECT_EQ(Var(vars, "ends"), "3");
  EXPECT_EQ(Var(vars, "en_b_now"), "false");

  // The picture at the save and after the load: A hovered with its overlay, B disabled.
  run = RunPlayer(work, {"--headless", "--frames", "41", "--input", work / "input.txt", "--screenshot",
                         work / "saved.png", game});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  run = RunPlayer(work, {"--headless", "--frames", "53", "--input", work / "input.txt", "--screenshot",
                         work / "loaded.png", game});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(work.Read("saved.png"), work.Read("loaded.png"));
  run = RunPlayer(work, {"--headless", "--frames", "47", "--input", work / "input.txt", "--screenshot",
                         work / "changed.png", game});
  EXPECT_NE(work.Read("saved.png"), work.Read("changed.png"));
}

}  // namespace
}  // namespace mira::test
