// Films in whole games run headless: a cinema in the scene with chained tracks and an old-version
// film, a box moved by a motion film, the end event, the same picture on every run, and a game
// saved in the middle of a film that goes on from the same frame when it is loaded.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "player_run.h"

namespace mira::test {
namespace {

const char* const kProject = R"(title "films"
screen 64, 48
start "start.msb"
var int runs = 0
var int ends = 0
)";

// Two red boxes one after the other: the second starts where the first ended.
const char* const kIntro = R"(film MiraCinema 108
width 64
height 48
track box
  length 30
  end_x 29
  start_width 8
  start_height 8
  end_width 8
  end_height 8
  start_fill $0000FF
  end_fill $0000FF
track box
  parent 0
  length 30
  end_x 29
  end_y 20
  end_width 8
  end_height 8
  start_fill $0000FF
  end_fill $0000FF
)";

// Made at 30 frames a second: 30 stored frames play for 60.
const char* const kOld = R"(film MiraCinema 106
width 8
height 8
track box
  length 30
)";

// Moves what it is given 30 pixels to the right over half a second.
const char* const kMove = R"(film MiraMotion 108
width 64
height 48
relative 1
track box
  length 30
  end_x 30
  start_width 6
  start_height 6
  end_width 6
  end_height 6
)";

const char* const kStart = R"(Calc runs = runs + 1
If runs == 1
    Cinema name="cine", parent="", left=0, top=0, source="intro.mmt", onplayend="ended.msb"
    Cinema name="old", parent="", left=0, top=0, source="old.mmt", visible=false
    BoxNew name="mover", parent="", left=0, top=40, width=6, height=6, color=$00FF00, source="move.mmt"
    VarNew "count", kind=int, value=0
    VarNew "oldcount", kind=int, value=0
    VarNew "saved", kind=int, value=0
    VarNew "after", kind=int, value=0
    VarNew "moverleft", kind=int, value=0
    Calc count = GetProp("cine", PR_COUNT); oldcount = GetProp("old", PR_COUNT)
    Wait duration=600
    Calc saved = GetProp("cine", PR_INDEX)
    GameSave slot=1, caption="film"
    Wait duration=1
    Calc after = GetProp("cine", PR_INDEX); moverleft = GetProp("mover", PR_LEFT)
    [stop] Wait
Else
    GameLoad slot=1
    [stop] Wait
)";

GameSources Game() {
  return {{"mira.mpt", kProject}, {"start.mst", kStart},  {"ended.mst", "Calc ends = ends + 1\n"},
          {"intro.mmtt", kIntro}, {"old.mmtt", kOld},     {"move.mmtt", kMove}};
}

int32_t Var(const std::string& dump, const std::string& name) {
  const std::string key = "{\"name\": \"" + name + "\", \"kind\": \"int\", \"dims\": [], \"values\": [";
  size_t at = dump.find(key);
  if (at == std::string::npos) return -999999;
  return std::stoi(dump.substr(at + key.size()));
}

// The screenshot's pixels as 0xRRGGBB.
std::vector<uint32_t> Pixels(const std::string& png, int32_t& w) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, png.data(), png.size())) return {};
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
  png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr);
  w = int32_t(img.width);
  std::vector<uint32_t> px;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) px.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
  return px;
}

TEST(FilmRun, CinemaAndMotionPlayTheirFramesTheSameOnEveryRun) {
  TempDir work;
  const std::string game = BuildTestGame(work, Game());
  std::vector<std::string> shots;
  for (int run = 0; run < 2; ++run) {
    std::filesystem::remove(game + "/save.dat");
    const std::string shot = work / ("end" + std::to_string(run) + ".png");
    // 50 ms frames: three film frames each.
    PlayerResult r = RunPlayer(work, {"--headless", "--frames", "60", "--frame-ms", "50", "--dump-vars", work / "vars.jsonl", "--screenshot",
                                      shot, "--save-dir", work / ("saves" + std::to_string(run)), game});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string vars = work.Read("vars.jsonl");
    EXPECT_EQ(Var(vars, "count"), 60) << vars;
    EXPECT_EQ(Var(vars, "oldcount"), 60) << "a version-106 film's 30 frames play for 60";
    EXPECT_EQ(Var(vars, "ends"), 1) << "the end is posted once";
    EXPECT_GE(Var(vars, "saved"), 30);
    EXPECT_GT(Var(vars, "after"), Var(vars, "saved")) << "the film went on after the save";
    EXPECT_EQ(Var(vars, "moverleft"), 0) << "a motion moves by its offset; the script's position stays";
    shots.push_back(work.Read(shot.substr(work.Path().size() + 1)));
  }
  EXPECT_EQ(shots[0], shots[1]);
  int32_t w = 0;
  const std::vector<uint32_t> px = Pixels(shots[0], w);
  ASSERT_EQ(w, 64);
  auto at = [&](int32_t x, int32_t y) { return px[size_t(y * w + x)]; };
  // The film stopped on its last frame: the second box at (29, 20); the mover 30 to the right.
  EXPECT_EQ(at(29, 20), 0xFF0000u);
  EXPECT_EQ(at(36, 27), 0xFF0000u);
  EXPECT_NE(at(28, 20), 0xFF0000u);
  EXPECT_NE(at(0, 0), 0xFF0000u) << "the first track's box is gone";
  EXPECT_EQ(at(30, 40), 0x00FF00u);
  EXPECT_EQ(at(35, 45), 0x00FF00u);
  EXPECT_NE(at(29, 40), 0x00FF00u);
}

TEST(FilmRun, ALoadedGameGoesOnFromTheFrameItWasSavedAt) {
  TempDir work;
  const std::string game = BuildTestGame(work, Game());
  const std::vector<std::string> args = {"--headless", "--frames", "30", "--frame-ms", "50", "--dump-vars",
                                         work / "vars.jsonl", game};
  PlayerResult first = RunPlayer(work, args);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const int32_t saved = Var(work.Read("vars.jsonl"), "saved");
  PlayerResult second = RunPlayer(work, args);
  ASSERT_EQ(second.exit_code, 0) << second.err;
  const std::string vars = work.Read("vars.jsonl");
  EXPECT_EQ(Var(vars, "saved"), saved);
  // The first two updates after the load show the saved frame without moving the clock; a film
  // that started again would be near frame 0.
  EXPECT_GE(Var(vars, "after"), saved) << vars;
  EXPECT_LE(Var(vars, "after"), saved + 3) << vars;
}

}  // namespace
}  // namespace mira::test
