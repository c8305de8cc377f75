// A game with a particle emitter, a fire and a wave, built with the game builder and run headless
// by the real program: the same pictures on every run, and a saved game that brings the effects
// back with their properties, the wave rippling exactly as the one first made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image_codecs.h"
#include "shell/player_run.h"
#include "support/png_bytes.h"

namespace mira::test {
namespace {

constexpr int32_t kFrames = 40;

// A small soft white flake.
std::string Flake() {
  std::vector<uint8_t> rgba;
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      const int32_t d = std::max(std::abs(x - 2), std::abs(y - 2));
      rgba.insert(rgba.end(), {255, 255, 255, uint8_t(255 - 90 * d)});
    }
  return PngFromRgba(5, 5, rgba);
}

// The wave (with a framed box in it) on the left, the emitter top right, the fire below it; the
// effects' areas do not overlap.
const char* const kStart = R"(Calc runs = runs + 1
If runs == 1
    SetProp "", property=PR_COLOR, value=$100804
    WaveNew name="wave", parent="", left=10, top=10, width=140, height=100, amp=7, wavelen=30, delay=900
    BoxNew name="inner", parent="wave", left=20, top=10, width=90, height=70, color=$3060C0, borderwidth=4, bordercolor=$F0F0F0
    ParticleNew name="snow", parent="", source="flake.rim", left=170, top=10, width=140, height=100, partmotion=1, param1=0.7, param2=6, param3=12, appearx=Random(140), appeary=0, delay=40, index=800
    FireNew name="fire", parent="", left=170, top=130, origwidth=70, origheight=50, power=100
    Wait duration=300
    GameSave slot=1, caption="fx"
    Wait duration=50
    GetProp "fire", property=PR_POWER, result="power"
    GetProp "fire", property=PR_ORIGWIDTH, result="fire_w"
    GetProp "snow", property=PR_INDEX, result="pre_roll"
    GetProp "snow", property=PR_PARAM2, result="sway"
    GetProp "wave", property=PR_AMP, result="amp"
    GetProp "wave", property=PR_WAVELEN, result="wavelen"
    [stop] Wait
Else
    GameLoad slot=1
    [stop] Wait
)";

const char* const kProject = "title \"effects\"\nscreen 320, 240\nstart \"start.msb\"\nvar int runs = 0\n"
                             "var int power = 0\nvar int fire_w = 0\nvar int pre_roll = 0\nvar real sway = 0\n"
                             "var int amp = 0\nvar int wavelen = 0\n";

struct Shot {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> bgr;
  uint32_t At(int32_t x, int32_t y) const {
    const uint8_t* p = &bgr[size_t(y * w + x) * 3];
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
};

Shot Decode(const std::string& png) {
  platform::DecodedImage img;
  std::string error;
  EXPECT_TRUE(platform::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), img, error)) << error;
  return {img.width, img.height, img.bgr};
}

// How many pixels of the rectangle differ from the background colour.
int32_t Lit(const Shot& s, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  int32_t n = 0;
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) n += s.At(x, y) != 0x040810;
  return n;
}

TEST(EffectsRun, EffectsDrawTheSameEveryRunAndComeBackFromASave) {
  TempDir work;
  const std::string game = BuildTestGame(work, {{"mira.mpt", kProject},
                                                {"start.mst", kStart},
                                                {"flake.png", Flake()},
                                                {"flake.rimt", "frame\nlayer \"flake.png\"\n"}});
  // Two first runs, each with its own save folder: the same picture.
  std::vector<std::string> firsts;
  for (const char* run : {"a", "b"}) {
    const PlayerResult r = RunPlayer(work, {"--headless", "--frames", std::to_string(kFrames), "--save-dir",
                                            work / run, "--screenshot", work / (std::string(run) + ".png"), game});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    firsts.push_back(work.Read(std::string(run) + ".png"));
  }
  EXPECT_TRUE(firsts[0] == firsts[1]) << "two runs drew different pictures";
  const Shot first = Decode(firsts[0]);
  EXPECT_GT(Lit(first, 170, 10, 310, 110), 20) << "no snow";
  // Each flake is born where the emitter's own copy of appearx puts it: all over its width.
  int32_t columns = 0;
  for (int32_t x = 170; x < 310; ++x) columns += Lit(first, x, 10, x + 1, 110) > 0;
  EXPECT_GT(columns, 60);
  EXPECT_GT(Lit(first, 170, 130, 240, 180), 200) << "no fire";

  // The next run loads the save made in the first frame of the first (a one-frame lag: the
  // load is done after that frame's update).
  const PlayerResult loaded = RunPlayer(work, {"--headless", "--frames", std::to_string(kFrames + 1), "--save-dir",
                                               work / "a", "--screenshot", work / "loaded.png", "--dump-vars",
                                               work / "vars.jsonl", game});
  ASSERT_EQ(loaded.exit_code, 0) << loaded.err;
  const std::string vars = work.Read("vars.jsonl");
  for (const char* v : {R"({"name": "power", "kind": "int", "dims": [], "values": [100]})",
                        R"({"name": "fire_w", "kind": "int", "dims": [], "values": [70]})",
                        R"({"name": "pre_roll", "kind": "int", "dims": [], "values": [800]})",
                        R"({"name": "amp", "kind": "int", "dims": [], "values": [7]})",
                        R"({"name": "wavelen", "kind": "int", "dims": [], "values": [30]})"})
    EXPECT_NE(vars.find(v), std::string::npos) << v << "\n" << vars;
  const Shot again = Decode(work.Read("loaded.png"));
  EXPECT_GT(Lit(again, 170, 10, 310, 110), 20) << "the loaded emitter makes no snow";
  EXPECT_GT(Lit(again, 170, 130, 240, 180), 200) << "the loaded fire does not burn";
  // The wave starts again from phase 0 as the first one did: the same ripple, frame for frame.
  int32_t differ = 0;
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 165; ++x) differ += again.At(x, y) != first.At(x, y);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(Lit(first, 0, 0, 165, 120), 1000) << "the wave's box is drawn";
}

}  // namespace
}  // namespace mira::test
