// Timers and property motions in whole games run headless at a fixed frame time, seen through
// the variable dump.
#include <gtest/gtest.h>

#include "player_run.h"

namespace mira::test {
namespace {

const char* const kProject = R"(title "t"
screen 320, 240
start "start.msb"
var int hits = 0
var int once = 0
)";

std::string DumpedInt(const std::string& dump, const std::string& name) { return DumpedValues(dump, name, "int"); }

std::string RunGame(const TempDir& work, const GameSources& sources, int frames) {
  std::string game = BuildTestGame(work, sources);
  PlayerResult r = RunPlayer(work, {"--headless", "--frames", std::to_string(frames), "--frame-ms", "20",
                                    "--dump-vars", work / "vars.jsonl", game});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return work.Read("vars.jsonl");
}

TEST(TimerRun, KeepsItsCadenceAndAnAutoScrapTimerFiresOnce) {
  TempDir work;
  // Created in frame 1 at 20 ms: due at 120, 220, 320 … (every fifth frame); each event runs in
  // the frame after it was posted. The AutoScrap timer fires once and is gone after its event.
  const std::string dump = RunGame(work,
                               {{"mira.mpt", kProject},
                                {"start.mst", R"(Timer name="tick", delay=100, onnotify="tick.msb"
Timer name="one", delay=40, autoscrap=true, onnotify="one.msb"
VarNew "alive", kind=int, value=0
Label loop
Calc alive = Exists("one")
Wait duration=1
Jump "start.msb", label=loop
)"},
                                {"tick.mst", "Calc hits = hits + 1\n"},
                                {"one.mst", "Calc once = once + 1\n"}},
                               27);
  // Frames 6, 11, 16, 21, 26 fired; the fifth event has run in frame 27.
  EXPECT_EQ(DumpedInt(dump, "hits"), "5");
  EXPECT_EQ(DumpedInt(dump, "once"), "1");
  EXPECT_EQ(DumpedInt(dump, "alive"), "0");
}

TEST(TimerRun, ATimerWhoseEventWaitsQueuesNoSecondOne) {
  TempDir work;
  // The timer is due every frame, but the page holds events back for 300 ms: the one event that
  // was posted waits, and no backlog builds behind it, so only one handler runs when they flow.
  const std::string dump = RunGame(work,
                                   {{"mira.mpt", kProject},
                                    {"start.mst", R"(Timer name="tick", delay=20, onnotify="tick.msb"
VarNew "held", kind=int, value=-1
Wait duration=300, block_events=true
Calc held = hits
Wait duration=20
Calc once = hits
Label loop
Wait duration=1
Jump "start.msb", label=loop
)"},
                                    {"tick.mst", "Calc hits = hits + 1\n"}},
                                   30);
  EXPECT_EQ(DumpedInt(dump, "held"), "1");
  EXPECT_LE(std::stoi(DumpedInt(dump, "once")), 3);
}

TEST(PropMotionRun, AllThreeCurvesAtHalfTimeAndAtTheEnd) {
  TempDir work;
  // Three boxes move their left edge from 0 to 100 over 1000 ms. The motions bind in frame 1's
  // update (elapsed 0) and add 20 ms a frame, so frame n's script reads the value of elapsed
  // (n − 2) × 20.
  GameSources game = {{"mira.mpt", kProject},
                      {"start.mst", R"(BoxNew name="b0", width=10, height=10
BoxNew name="b1", width=10, height=10
BoxNew name="b2", width=10, height=10
PropMotion "m0", target="b0", property=PR_LEFT, to_value=100.0, duration=1000, motion_type=MT_NORMAL
PropMotion "m1", target="b1", property=PR_LEFT, to_value=100.0, duration=1000, motion_type=MT_INC
PropMotion "m2", target="b2", property=PR_LEFT, to_value=100.0, duration=1000, motion_type=MT_DEC
VarNew "x0", kind=int, value=0
VarNew "x1", kind=int, value=0
VarNew "x2", kind=int, value=0
VarNew "live", kind=int, value=0
Label loop
Calc x0 = GetProp("b0", PR_LEFT); x1 = GetProp("b1", PR_LEFT); x2 = GetProp("b2", PR_LEFT)
Calc live = Exists("m0") + Exists("m1") + Exists("m2")
Wait duration=1
Jump "start.msb", label=loop
)"}};
  struct Case {
    int frames;
    const char *x0, *x1, *x2, *live;
  };
  // At 500 ms: linear 50; slow start 100 − sin(499π/2000)·100 = 29.4…; slow end
  // sin(π/4)·100 = 70.7…. Elapsed 1000 ≥ 999 gives exactly 100 and frees the motions.
  for (const Case& c : {Case{27, "50", "29", "70", "3"}, Case{2, "0", "0", "0", "3"}, Case{60, "100", "100", "100", "0"}}) {
    TempDir run;
    const std::string dump = RunGame(run, game, c.frames);
    EXPECT_EQ(DumpedInt(dump, "x0"), c.x0) << c.frames;
    EXPECT_EQ(DumpedInt(dump, "x1"), c.x1) << c.frames;
    EXPECT_EQ(DumpedInt(dump, "x2"), c.x2) << c.frames;
    EXPECT_EQ(DumpedInt(dump, "live"), c.live) << c.frames;
  }
}

TEST(PropMotionRun, AMotionWhoseTargetIsDeletedEndsQuietly) {
  TempDir work;
  // The box goes in frame 10; a new box of the same name made later is not written by the old
  // motion, which has ended.
  const std::string dump = RunGame(work,
                               {{"mira.mpt", kProject},
                                {"start.mst", R"(BoxNew name="bx", width=10, height=10
PropMotion "m", target="bx", property=PR_LEFT, to_value=100.0, duration=1000
VarNew "f", kind=int, value=0
VarNew "live", kind=int, value=0
VarNew "x", kind=int, value=0
Label loop
Calc f = f + 1
If f == 10
ObjDel "bx"
End
If f == 12
BoxNew name="bx", width=10, height=10
End
Calc live = Exists("m"); x = GetProp("bx", PR_LEFT)
Wait duration=1
Jump "start.msb", label=loop
)"}},
                               30);
  EXPECT_EQ(DumpedInt(dump, "live"), "0");
  EXPECT_EQ(DumpedInt(dump, "x"), "0");
}

}  // namespace
}  // namespace mira::test
