// A whole game that flips between two screens with transitions, run headless by the real
// program: the presented pictures on the way and at the end are the same on every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/image_codecs.h"
#include "player_run.h"

namespace mira::test {
namespace {

const char* const kProject = R"(title "flip"
screen 96, 64
start "start.msb"
)";

// The old screen is red, the new one blue; the flip's kind comes from the page name.
std::string FlipPage(int kind) {
  return R"(SetProp "", property=PR_COLOR, value=$0000F0
SetProp "\x01", property=PR_COLOR, value=$F00000
Wait duration=1
Flip kind=)" + std::to_string(kind) +
         R"(, duration=400
Wait
)";
}

// The distinct colours of a screenshot (0xRRGGBB).
std::set<uint32_t> Colours(const std::string& png) {
  platform::DecodedImage img;
  std::string error;
  EXPECT_TRUE(platform::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), img, error)) << error;
  std::set<uint32_t> out;
  for (size_t i = 0; i + 2 < img.bgr.size(); i += 3) out.insert(uint32_t(img.bgr[i + 2]) << 16 | img.bgr[i + 1] << 8 | img.bgr[i]);
  return out;
}

TEST(TransitionRun, FlipsWithATransitionGiveTheSameScreenshotsOnEveryRun) {
  // Dither, clock hand, falling chips and ripple: one of each way the effects draw.
  for (int kind : {11, 31, 29, 24}) {
    SCOPED_TRACE(kind);
    TempDir work;
    std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", FlipPage(kind)}});
    for (const char* name : {"mid1.png", "mid2.png"}) {
      PlayerResult r = RunPlayer(work, {"--headless", "--frames", "14", "--screenshot", work / name, game});
      ASSERT_EQ(r.exit_code, 0) << r.err;
    }
    PlayerResult r = RunPlayer(work, {"--headless", "--frames", "40", "--screenshot", work / "end.png", game});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string mid = work.Read("mid1.png");
    EXPECT_EQ(mid, work.Read("mid2.png"));
    // Half way both screens show (the chips of the small picture have flown off by then); at the
    // end only the new one.
    const std::set<uint32_t> colours = Colours(mid);
    if (kind != 29) {
      EXPECT_TRUE(colours.count(0xF00000) && colours.count(0x0000F0));
    }
    EXPECT_EQ(Colours(work.Read("end.png")), (std::set<uint32_t>{0x0000F0}));
  }
}

}  // namespace
}  // namespace mira::test

namespace mira::test {
namespace {

// The first run saves in the middle of a long transition (a click on the old screen starts the
// save); the second loads that save and shows the new screen at once: the flip is done.
TEST(TransitionRun, AGameSavedDuringATransitionLoadsToTheFinishedPicture) {
  TempDir work;
  std::string game = BuildTestGame(work, {{"mira.mpt", R"(title "flip save"
screen 96, 64
start "start.msb"
var int runs = 0
)"},
                                          {"start.mst", R"(Calc runs = runs + 1
If runs == 1
    SetProp "", property=PR_COLOR, value=$0000F0
    SetProp "\x01", property=PR_COLOR, value=$F00000
    BoxNew name="hit", parent="", left=0, top=0, width=96, height=64, color=$0000F0, onlbtndown="save.msb"
    Wait duration=1
    Flip kind=11, duration=100000, block_events=false
    Wait
Else
    GameLoad slot=1
    Wait
)"},
                                          {"save.mst", "GameSave slot=1, caption=\"mid\"\n"}});
  work.Write("input.txt", "6 click 10 10\n");
  PlayerResult first = RunPlayer(work, {"--headless", "--frames", "12", "--input", work / "input.txt", "--screenshot",
                                        work / "during.png", game});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  ASSERT_TRUE(std::filesystem::exists(game + "/save.dat"));
  const std::set<uint32_t> during = Colours(work.Read("during.png"));
  EXPECT_TRUE(during.count(0xF00000) && during.count(0x0000F0));  // the dither had begun

  PlayerResult second = RunPlayer(work, {"--headless", "--frames", "4", "--screenshot", work / "loaded.png", game});
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(Colours(work.Read("loaded.png")), (std::set<uint32_t>{0x0000F0}));
}

}  // namespace
}  // namespace mira::test
