// Recorded sessions: a run recorded (headless, or in a window on Xvfb with the real clock and a
// seed of the day) replays headless to the same pictures and the same variables, and a replay
// that goes another way says at which frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "player_run.h"

namespace mira::test {
namespace {

// Every click draws a random colour and notes the game clock, a random number and the host's
// millisecond counter; the second click saves the game, the key L loads it.
const char* const kProject = R"(title "session"
screen 48, 32
start "start.msb"
)";
const char* const kStart = R"(VarNew "clicks", kind=int, value=0
VarNew "trail", kind=str, value=""
VarNew "loads", kind=int, value=0
Label loop
If @LClick
    Calc clicks = clicks + 1; trail = trail ~ IntToStr(@TickCount) ~ ":" ~ IntToStr(Random(1000)) ~ ":" ~ IntToStr(@PCTickCount) ~ "," ~ IntToStr(@Sec) ~ " "
    SetProp "", property=PR_COLOR, value=Random(16777215)
    If clicks == 2
        GameSave slot=1
If @KeyClick[76]
    Calc loads = loads + 1
    GameLoad slot=1
Wait duration=1
Jump "start.msb", label=loop
)";
const char* const kInput = "3 click 10 20\n9 click 30 5\n12 key l\n13 keyup l\n20 click 1 1\n22 wheel down\n";

struct Outcome {
  std::string vars, picture;
};

Outcome RunGame(TempDir& work, const std::string& game, std::vector<std::string> args, const std::string& tag,
                const std::vector<std::string>& env = {}) {
  const std::string vars = work / (tag + ".jsonl"), shot = work / (tag + ".png");
  args.insert(args.end(), {"--dump-vars", vars, "--screenshot", shot, "--save-dir", work / ("saves-" + tag)});
  if (!game.empty()) args.push_back(game);
  PlayerResult r = RunPlayer(work, args, env);
  EXPECT_EQ(r.exit_code, 0) << tag << ": " << r.err;
  return {work.Read(tag + ".jsonl"), work.Read(tag + ".png")};
}

// Two headless replays of the session each end with the recorded variables and picture.
void ExpectReplaysMatch(TempDir& work, const std::string& session, const Outcome& recorded) {
  for (const char* tag : {"replay-1", "replay-2"}) {
    const Outcome replay = RunGame(work, "", {"--headless", "--replay", work / session}, tag);
    EXPECT_EQ(replay.vars, recorded.vars) << tag;
    EXPECT_EQ(replay.picture, recorded.picture) << tag;
  }
}

TEST(SessionRun, AHeadlessRecordingReplaysToTheSameRunWhateverTheClockStep) {
  TempDir work;
  const std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", kStart}});
  work.Write("input.txt", kInput);
  const Outcome recorded = RunGame(work, game,
                                   {"--headless", "--frames", "30", "--frame-ms", "23", "--input", work / "input.txt",
                                    "--record", work / "session.txt"},
                                   "recorded");
  EXPECT_NE(recorded.vars.find(R"("name": "loads", "kind": "int", "dims": [], "values": [1])"), std::string::npos)
      << recorded.vars;
  const std::string session = work.Read("session.txt");
  for (const char* line : {"\nseed 0\n", "\narg " , "\n3 move 10 20\n", "\n3 press left\n", "\n3 release left\n",
                           "\n12 key L\n", "\n13 keyup L\n", "\n22 wheel down\n", "\n3 time 69 69\n", "\n30 end\n"})
    EXPECT_NE(session.find(line), std::string::npos) << line << " in\n" << session;
  EXPECT_TRUE(std::regex_search(session, std::regex("\n3 tick [0-9]+\n3 date [0-9 ]+\n"))) << session;
  EXPECT_TRUE(std::regex_search(session, std::regex("\n30 check [0-9a-f]{16} [0-9a-f]{16}\n"))) << session;

  // The replay takes the game from the recording and runs to its end, on the recorded clock.
  const Outcome replayed = RunGame(work, "", {"--headless", "--replay", work / "session.txt"}, "replayed");
  EXPECT_EQ(replayed.vars, recorded.vars);
  EXPECT_EQ(replayed.picture, recorded.picture);
}

TEST(SessionRun, AReplayThatGoesAnotherWaySaysWhere) {
  TempDir work;
  const std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", kStart}});
  work.Write("input.txt", kInput);
  RunGame(work, game, {"--headless", "--frames", "130", "--input", work / "input.txt", "--record", work / "s.txt"},
          "recorded");
  // Another seed: the first click's random colour differs, and with it the variables.
  std::string session = work.Read("s.txt");
  session.replace(session.find("\nseed 0\n"), 8, "\nseed 7\n");
  work.Write("s.txt", session);
  PlayerResult r = RunPlayer(work, {"--headless", "--replay", work / "s.txt", "--save-dir", work / "saves-2", game});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("the replay diverges at frame 60: the variables and the picture differ"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("diverges", r.err.find("diverges") + 1), std::string::npos) << "said once: " << r.err;
}

TEST(SessionRun, ASessionRecordedInAWindowReplaysHeadlessToTheSameRun) {
  if (!std::filesystem::exists(kXvfb)) GTEST_SKIP() << "Xvfb is not installed";
  TempDir work;
  const std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", kStart}});
  work.Write("input.txt", kInput);
  VirtualDisplay display(work);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  // The window runs on the system clock with the day's seed; the scripted input reaches the game
  // through the window's own routes and is recorded with them.
  const Outcome window = RunGame(work, game,
                                 {"--frames", "40", "--input", work / "input.txt", "--record", work / "session.txt"},
                                 "window", {"DISPLAY=" + display.Name(), "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"});
  // Two clicks, the save, the load, and the third click after the load.
  EXPECT_NE(window.vars.find(R"("name": "clicks", "kind": "int", "dims": [], "values": [3])"), std::string::npos)
      << window.vars;
  ExpectReplaysMatch(work, "session.txt", window);
}

TEST(SessionRun, AReplayOfTheDemoIsTheSameOnEveryRun) {
  TempDir work;
  // Into the menu and the first chapter, clicking through it.
  work.Write("input.txt", "20 click 300 270\n60 click 300 300\n100 click 300 300\n140 key return\n141 keyup return\n");
  const Outcome recorded = RunGame(work, MIRA_DEMO_GAME,
                                   {"--headless", "--frames", "200", "--input", work / "input.txt", "--record",
                                    work / "demo.txt"},
                                   "recorded");
  ExpectReplaysMatch(work, "demo.txt", recorded);
}

TEST(SessionRun, BadSessionsAndCombinationsAreRefusedBeforeRunning) {
  TempDir work;
  work.Write("bad.txt", "seed 1\n5 time x\n");
  PlayerResult bad = RunPlayer(work, {"--headless", "--replay", work / "bad.txt", work.Path()});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.err.find("line 2"), std::string::npos) << bad.err;
  work.Write("ok.txt", "seed 1\n");
  PlayerResult both = RunPlayer(work, {"--headless", "--replay", work / "ok.txt", "--input", work / "ok.txt"});
  EXPECT_EQ(both.exit_code, 2);
}

}  // namespace
}  // namespace mira::test
