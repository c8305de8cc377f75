// SetWallPaper in a headless run: the picture is written into the player's data folder and the
// desktop is never asked, so the result is false.
#include <gtest/gtest.h>

#include <filesystem>

#include "player_run.h"

namespace mira::test {
namespace {

TEST(WallpaperRun, HeadlessWritesTheFileAndAnswersFalse) {
  TempDir work;
  const std::string game = BuildTestGame(work, {{"mira.mpt", R"(title "wall"
screen 32, 24
start "start.msb"
var bool set = true
)"},
                                                {"start.mst", R"(Calc set = SetWallPaper("", 2)
[stop] Wait
)"}});
  const PlayerResult run = RunPlayer(
      work, {"--headless", "--frames", "3", "--dump-vars", work / "vars.jsonl", game},
      {"XDG_DATA_HOME=" + (work / "data")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(work / "data/miraplayer/game/mirawall.bmp"));
  const std::string vars = work.Read("vars.jsonl");
  EXPECT_NE(vars.find(R"({"name": "set", "kind": "bool", "dims": [], "values": [false]})"), std::string::npos) << vars;
}

}  // namespace
}  // namespace mira::test
