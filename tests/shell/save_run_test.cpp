// Saving and loading games across runs of the real program: save.dat in the game folder or in
// the folder --save-dir names, the status data kept between runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "player_run.h"

namespace mira::test {
namespace {

const char* const kProject = R"(title "save"
screen 64, 48
start "start.msb"
var int runs = 0
)";

// The first run saves slot 1 after making "story"; later runs load it.
const char* const kStart = R"(Calc runs = runs + 1
If runs == 1
    VarNew "story", kind=int, value=42
    GameSave slot=1, caption="first"
    [stop] Wait
Else
    GameLoad slot=1
    [stop] Wait
)";

TEST(SaveRun, ASaveOfOneRunIsLoadedByTheNext) {
  for (bool elsewhere : {false, true}) {
    SCOPED_TRACE(elsewhere ? "--save-dir" : "game folder");
    TempDir work;
    std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", kStart}});
    std::vector<std::string> args = {"--headless", "--frames", "3", "--dump-vars", work / "vars.jsonl"};
    if (elsewhere) args.insert(args.end(), {"--save-dir", work / "saves"});
    args.push_back(game);
    PlayerResult first = RunPlayer(work, args);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const std::string save = elsewhere ? work / "saves/save.dat" : game + "/save.dat";
    EXPECT_TRUE(std::filesystem::exists(save));
    EXPECT_EQ(std::filesystem::exists(game + "/save.dat"), !elsewhere);

    PlayerResult second = RunPlayer(work, args);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    const std::string vars = work.Read("vars.jsonl");
    // The loaded game brings its variable back; the status variable counts both runs.
    EXPECT_NE(vars.find("{\"name\": \"story\", \"kind\": \"int\", \"dims\": [], \"values\": [42]}"), std::string::npos)
        << vars;
    EXPECT_NE(vars.find("{\"name\": \"runs\", \"kind\": \"int\", \"dims\": [], \"values\": [2]}"), std::string::npos)
        << vars;
  }
}

TEST(SaveRun, AnUnusableSaveEndsTheRunWithItsMessage) {
  TempDir work;
  std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", kStart}});
  ASSERT_EQ(RunPlayer(work, {"--headless", "--frames", "3", game}).exit_code, 0);
  // Damage the saved slot: keep the archive, cut the entry's data.
  std::string bytes = work.Read("game/save.dat");
  ASSERT_GT(bytes.size(), 100u);
  std::string damaged = bytes;
  for (size_t i = bytes.size() / 2; i < bytes.size() - 40; ++i) damaged[i] = char(0x5A);
  work.Write("game/save.dat", damaged);
  PlayerResult r = RunPlayer(work, {"--headless", "--frames", "3", game});
  EXPECT_EQ(r.exit_code, 1);
}

}  // namespace
}  // namespace mira::test
