// Message windows in whole games built from source: text typed out with its events, the reader
// ending the wait, read marks and history, link clicks, and a save taken in the middle of a page.
#include <gtest/gtest.h>

#include <string>

#include "player_run.h"

namespace mira::test {
namespace {

const char* kProject = R"(title "mes"
screen 320, 240
start "start.msb"
var str log = ""
var bool done = false
var int n = 0
var int hc = 0
)";

// Handlers that append what they are given to the log.
GameSources Handlers(GameSources s) {
  s["mira.mpt"] = kProject;
  s["ps.mst"] = "Calc log = log ~ \"S\" ~ @ParamStr[0] ~ \";\"\n";
  s["pl.mst"] = "Calc log = log ~ \"P\" ~ @ParamStr[0] ~ \";\"\n";
  s["pe.mst"] = "Calc log = log ~ \"E;\"\n";
  s["nt.mst"] = "Calc log = log ~ \"N\" ~ @ParamCount ~ \":\" ~ @ParamStr[0] ~ \",\" ~ @ParamStr[1] ~ \";\"\n";
  s["lk.mst"] = "Calc log = log ~ \"L\" ~ @ParamStr[0] ~ \";\"\n";
  return s;
}

std::string Var(const std::string& vars, const std::string& name) {
  const std::string key = "{\"name\": \"" + name + "\"";
  const size_t at = vars.find(key);
  if (at == std::string::npos) return "";
  const size_t from = vars.find("\"values\": [", at) + 11;
  return vars.substr(from, vars.find(']', from) - from);
}

struct GameRun {
  TempDir work;
  std::string vars;
  GameRun(const GameSources& sources, int frames, const std::string& input, std::vector<std::string> extra = {}) {
    const std::string game = BuildTestGame(work, sources);
    work.Write("input.txt", input);
    std::vector<std::string> args = {"--headless", "--frames", std::to_string(frames), "--input", work / "input.txt",
                                     "--dump-vars", work / "vars.jsonl"};
    for (const std::string& a : extra) args.push_back(a[0] == '@' ? work / a.substr(1) : a);  // "@f": work/f
    args.push_back(game);
    const PlayerResult r = RunPlayer(work, args, {"XDG_DATA_HOME=" + (work / "data")});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    vars = work.Read("vars.jsonl");
  }
};

TEST(MessageRun, TypesTheTextAndWaitsForTheReader) {
  // No fades; 50 ms per character at the standard rate with 16 ms frames, so that each character
  // comes in a frame of its own. The EVENT carries two lines.
  GameRun run(Handlers({{"start.mst", R"(MesNew name="mes", parent="", left=10, top=10, width=200, height=60, fontheight=16, delay=0, fontcolor=$FFFFFF, onplaystart="ps.msb", onplaying="pl.msb", onplayend="pe.msb", onnotify="nt.msb"
TextIns window="mes", read_mark=true, wait=true
| <WAIT VALUE=50>ab<EVENT VALUE="x\ny">c
Calc done = true
[stop] Wait
)"}}),
          40, "30 click 300 200\n");
  EXPECT_EQ(Var(run.vars, "log"), R"("S0;Pa;Pb;N2:x,y;Pc;E;")") << run.vars;
  EXPECT_EQ(Var(run.vars, "done"), "true");

  // Without the reader the script stays at the text.
  GameRun idle(Handlers({{"start.mst", R"(MesNew name="mes", parent="", width=200, height=60, delay=0
TextIns window="mes", wait=true
| abc
Calc done = true
[stop] Wait
)"}}),
           40, "");
  EXPECT_EQ(Var(idle.vars, "done"), "false");
}

TEST(MessageRun, ReadMarksAndHistory) {
  // Each pass shows page 0 and leaves it at once, then lets page 1 finish. The second pass
  // announces page 0 as unread and page 1 as read; the history holds every page left, all from
  // one script page (one stored name), trimmed to three.
  GameRun run(Handlers({{"start.mst", R"(MesNew name="mes", parent="", width=200, height=60, delay=0, textdelay=0, onplaystart="ps.msb"
Calc @HistoryMaxCount = 3
Label top
TextIns window="mes", read_mark=true, wait=false
| aaaa<CLEAR>bb
SetProp "mes", property=PR_INDEX, value=1
Wait duration=200
Calc n = n + 1
Jump "start.msb", label=top, condition=n < 3
Calc hc = @HistoryCount
Calc done = true
[stop] Wait
)"}}),
          80, "");
  EXPECT_EQ(Var(run.vars, "log"), R"("S0;S0;S0;S1;S0;S1;")");
  EXPECT_EQ(Var(run.vars, "done"), "true");
  EXPECT_EQ(Var(run.vars, "hc"), "3");
}

}  // namespace
}  // namespace mira::test

namespace mira::test {
namespace {

TEST(MessageRun, TheDetailedHistoryKeepsLaidOutPages) {
  // With a history format taken from a window, the pages left are laid out in it: the history
  // counts their heights, and CallHist shows them stacked in the window as one page.
  GameRun run(Handlers({{"start.mst", R"(MesNew name="mes", parent="", width=200, height=120, fontheight=16, delay=0
FormatHist "mes"
TextIns window="mes", read_mark=true, wait=false
| aaaa<CLEAR>bb
SetProp "mes", property=PR_INDEX, value=1
TextIns window="mes", read_mark=true, wait=false
| cc
Calc hc = @HistoryCount
CallHist "mes", first=0, count=1000
Calc n = GetProp("mes", PR_COUNT)
Calc done = true
[stop] Wait
)"}}),
              10, "");
  EXPECT_EQ(Var(run.vars, "done"), "true");
  const int hc = std::stoi(Var(run.vars, "hc"));
  EXPECT_GE(hc, 32);  // two pages of one 16-pixel row at least
  EXPECT_LT(hc, 200);
  EXPECT_EQ(Var(run.vars, "n"), "1");
}

TEST(MessageRun, ALinkClickPostsTheLinkAndLeavesLClickFalse) {
  const GameSources game = Handlers({{"start.mst", R"(MesNew name="mes", parent="", left=0, top=0, width=300, height=60, fontheight=16, delay=0, onlink="lk.msb"
TextIns window="mes", wait=false
| <A HREF="go">link</A> text
Wait !@LClick
Calc done = true
[stop] Wait
)"}});
  GameRun on_link(game, 40, "20 move 8 8\n25 click 8 8\n");
  EXPECT_EQ(Var(on_link.vars, "log"), R"("Lgo;")");
  EXPECT_EQ(Var(on_link.vars, "done"), "false");
  GameRun elsewhere(game, 40, "25 click 310 200\n");
  EXPECT_EQ(Var(elsewhere.vars, "log"), R"("")");
  EXPECT_EQ(Var(elsewhere.vars, "done"), "true");
}

// The first run saves while the page is half typed (typing held for the save) and stays; the second loads
// that save and the page goes on from where it was: every character is announced once, the page
// start never again, and the finished picture equals that of a run without the save.
TEST(MessageRun, AGameSavedMidPageGoesOnRevealingAfterLoading) {
  const std::string text = R"(MesNew name="mes", parent="", left=4, top=4, width=300, height=60, fontheight=16, delay=0, fontcolor=$FFFFFF, onplaystart="ps.msb", onplaying="pl.msb", onplayend="pe.msb"
TextIns window="mes", wait=false
| <WAIT VALUE=50>abcdefghij
)";
  GameSources game = Handlers({{"start.mst", R"(Calc n = n + 1
If n > 1
    GameLoad slot=1
    [stop] Wait
)" + text + R"(Wait duration=120
SetProp "mes", property=PR_TEXTPAUSED, value=true
GameSave slot=1, caption="mid"
SetProp "mes", property=PR_TEXTPAUSED, value=n == 1
[stop] Wait
)"}});
  TempDir work;
  const std::string dir = BuildTestGame(work, game);
  const std::vector<std::string> args = {"--headless", "--frames", "60", "--dump-vars", work / "vars.jsonl",
                                         "--screenshot", work / "loaded.png", dir};
  ASSERT_EQ(RunPlayer(work, args).exit_code, 0);
  const std::string first = Var(work.Read("vars.jsonl"), "log");
  EXPECT_NE(first, R"("S0;Pa;Pb;Pc;Pd;Pe;Pf;Pg;Ph;Pi;Pj;E;")");  // stopped half way
  const PlayerResult second = RunPlayer(work, args);
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(Var(work.Read("vars.jsonl"), "log"), R"("S0;Pa;Pb;Pc;Pd;Pe;Pf;Pg;Ph;Pi;Pj;E;")");

  GameRun plain(Handlers({{"start.mst", text + "[stop] Wait\n"}}), 60, "", {"--screenshot", "@plain.png"});
  EXPECT_EQ(work.Read("loaded.png"), plain.work.Read("plain.png"));
}

}  // namespace
}  // namespace mira::test
