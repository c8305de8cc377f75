// A whole game that plays a video made by FFmpeg's encoders, run headless by the real program with
// the mix rendered by the game clock: the video's clock is the device's, so the picture shown after
// a number of frames is the same on every run, and it is one of the clip's own frames, upright, at
// the control's place.
#include <gtest/gtest.h>

#include <cstring>

#include "medialib/media_files.h"
#include "platform/image_codecs.h"
#include "player_run.h"

namespace mira::test {
namespace {

const char* const kProject = R"(title "video"
screen 96, 64
start "start.msb"
var int ended = 0
var int len = 0
var bool playing = true
var bool kept = false
)";

constexpr int kLeft = 16, kTop = 8, kWidth = 64, kHeight = 48;

std::string Page(bool overlay) {
  return std::string(R"(Movie name="op", parent="", source="clip.mpg", volume=1000, left=16, top=8, )") +
         R"(onplayend="end.msb", overlay=)" + (overlay ? "true" : "false") +
         "\nLabel loop\nWait duration=1\nJump \"start.msb\", label=loop\n";
}

platform::DecodedImage Picture(const std::string& png) {
  platform::DecodedImage img;
  std::string error;
  EXPECT_TRUE(platform::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), img, error)) << error;
  return img;
}

// The index of the clip's frame that the screenshot shows at the control's place, or -1.
int ShownFrame(const platform::DecodedImage& shot, const RefDecode& ref) {
  for (size_t i = 0; i < ref.frames.size(); ++i) {
    bool same = true;
    for (int y = 0; y < kHeight && same; ++y)
      same = std::memcmp(shot.bgr.data() + (size_t(kTop + y) * size_t(shot.width) + kLeft) * 3,
                         ref.frames[i].bgr.data() + size_t(y) * kWidth * 3, kWidth * 3) == 0;
    if (same) return int(i);
  }
  return -1;
}

TEST(VideoRun, AVideoShowsItsFramesAtItsPlaceTheSameOnEveryRun) {
  const std::string clip = MakeMedia({"mpeg", "mpeg1video", "mp2", kWidth, kHeight, 25, 25});
  ASSERT_FALSE(clip.empty());
  const RefDecode ref = DecodeMedia(clip);
  for (bool overlay : {false, true}) {
    SCOPED_TRACE(overlay ? "overlay" : "bitmap");
    TempDir work;
    std::string game = BuildTestGame(work, {{"mira.mpt", kProject},
                                            {"start.mst", Page(overlay)},
                                            {"end.mst", "Calc ended = ended + 1\n"},
                                            {"clip.mpg", clip}});
    int shown[2] = {-1, -1};
    for (int frames : {12, 30}) {
      std::string shots[2];
      for (std::string& shot : shots) {
        PlayerResult r = RunPlayer(work, {"--headless", "--frames", std::to_string(frames), "--frame-ms", "20",
                                          "--audio-out", work / "mix.wav", "--screenshot", work / "shot.png", game});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        shot = work.Read("shot.png");
      }
      EXPECT_TRUE(shots[0] == shots[1]) << frames << " frames";
      shown[frames == 30] = ShownFrame(Picture(shots[0]), ref);
    }
    EXPECT_GE(shown[0], 0);
    EXPECT_GT(shown[1], shown[0]) << "the picture moves on";
  }
}

TEST(VideoRun, TheEndEventComesOnceAndMovieStopKeepsTheControl) {
  const std::string clip = MakeMedia({"mpeg", "mpeg1video", "", kWidth, kHeight, 10, 25});
  TempDir work;
  std::string game = BuildTestGame(work, {{"mira.mpt", kProject},
                                          {"start.mst", Page(false)},
                                          {"end.mst", R"(Calc ended = ended + 1
MovieStop "op"
GetProp "op", property=PR_COUNT, result="len"
GetProp "op", property=PR_PLAYING, result="playing"
GetProp "op", property=PR_VISIBLE, result="kept"
)"},
                                          {"clip.mpg", clip}});
  PlayerResult r = RunPlayer(work, {"--headless", "--frames", "60", "--frame-ms", "20", "--audio-out", work / "mix.wav",
                                    "--dump-vars", work / "vars.jsonl", game});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string vars = work.Read("vars.jsonl");
  // Once, although the video stands at its end in every later frame; stopped without a fade the
  // control stays, not playing, and still knows its file's length.
  for (const char* want : {R"("name": "ended", "kind": "int", "dims": [], "values": [1])",
                           R"("name": "len", "kind": "int", "dims": [], "values": [400])",
                           R"("name": "playing", "kind": "bool", "dims": [], "values": [false])",
                           R"("name": "kept", "kind": "bool", "dims": [], "values": [true])"})
    EXPECT_NE(vars.find(want), std::string::npos) << want << "\n" << vars;
}

}  // namespace
}  // namespace mira::test
