// Buttons and menus in whole games: scripted clicks and keys, and what the script sees of them
// (events, selection values, properties), also across a save and a load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player_run.h"
#include "support/png_bytes.h"

namespace mira::test {
namespace {

// An 8 x 8 picture of one colour.
std::string Square(uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> px;
  for (int i = 0; i < 64; ++i) px.insert(px.end(), {r, g, b, 255});
  return PngFromRgba(8, 8, px);
}

std::string OneFrame(const std::string& png) { return "frame delay=50\nlayer \"" + png + "\"\n"; }

std::string Var(const std::string& vars, const std::string& name) {
  const std::string key = "{\"name\": \"" + name + "\"";
  const size_t at = vars.rfind(key);
  if (at == std::string::npos) return "?";
  const size_t v = vars.find("\"values\": [", at);
  const size_t end = vars.find(']', v);
  return vars.substr(v + 11, end - v - 11);
}

GameSources Pictures() {
  return {{"n.png", Square(200, 0, 0)}, {"p.png", Square(0, 0, 200)}, {"c.png", Square(0, 200, 0)},
          {"h.png", Square(200, 200, 0)}, {"n.rimt", OneFrame("n.png")}, {"p.rimt", OneFrame("p.png")},
          {"c.rimt", OneFrame("c.png")},  {"h.rimt", OneFrame("h.png")}};
}

const char* const kButtonProject = R"(title "buttons"
screen 64, 48
start "start.msb"
var int runs = 0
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
const char* const kButtonStart = R"(Calc runs = runs + 1
If runs > 1
    GameLoad slot=1
    [stop] Wait
Button name="ok", parent="", source="n.rim", hoversource="h.rim", pressedsource="p.rim", clickedsource="c.rim", left=0, top=0, onnotify="note.msb"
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
    GameSave slot=1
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
40 key s
41 keyup s
)");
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

  // Loaded in the next run: the same selections.
  PlayerResult again = RunPlayer(work, {"--headless", "--frames", "5", "--dump-vars", work / "vars.jsonl", game});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  vars = work.Read("vars.jsonl");
  EXPECT_EQ(Var(vars, "g1") + Var(vars, "g2") + Var(vars, "g3"), "falsetruefalse") << vars;
  EXPECT_EQ(Var(vars, "h1") + Var(vars, "h2") + Var(vars, "a"), "falsefalsefalse");
}

}  // namespace
}  // namespace mira::test
