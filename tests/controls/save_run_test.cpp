// A game with a slider moved by the player, a gauge, a caption and a bitmap-font caption is saved; the next
// run loads it and must show the same picture, with the values and sizes the script reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image_codecs.h"
#include "shell/player_run.h"
#include "support/png_bytes.h"

namespace mira::test {
namespace {

// w x h pixels of distinct colours, opaque.
std::string Pattern(int32_t w, int32_t h, uint32_t seed) {
  std::vector<uint8_t> rgba;
  for (int32_t i = 0; i < w * h; ++i) {
    // Each pixel i mixes (i + 1) and the seed into v, and bits 8 to 31 give R, G and B. For i 0
    // and seed 1, v is 0x9E3779B1 + 0x9E37 = 0x9E3817E8, so the pixel is (0x17, 0x38, 0x9E, 255).
    const uint32_t v = (uint32_t(i) + 1) * 2654435761u + seed * 40503u;
    rgba.insert(rgba.end(), {uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24), 255});
  }
  return PngFromRgba(w, h, rgba);
}

// The first run builds the controls and saves slot 1; any later run takes the Else branch and
// loads it. v is zeroed just before the save, so the GetProp lines after it can only read 25 from
// the slider.
const char* const kStart = R"(Calc runs = runs + 1
If runs == 1
    SliderNew name="s", source="track.png", thumbsource="thumb.png", buttonsource="buttons.png", left=10, top=20, min=0, max=100, value=50, alpha=255, parent="", visible=true
    ScrollbarNew name="b", source="short.png", thumbsource="thumb.png", buttonsource="buttons.png", left=10, top=40, max=10, value=3, alpha=200, parent="", visible=true
    GaugeNew name="g", source="gauge.png", left=10, top=60, max=100, value=70, delay=100, alpha=255, barsize=150, parent="", visible=true
    CGCaption name="c", source="digits.png", maptext="0123456789", glyphwidth=16, glyphheight=16, text="4x2", alpha=255, halign=1, left=10, top=80, parent="", visible=true
    Caption name="l", text="ab", fontheight=16, fontcolor=$FFFFFF, zoomy=512, antialias=true, left=150, top=70, parent="", visible=true
    Wait duration=300
    Calc v = 0
    GameSave slot=1, caption="c"
    Wait duration=50
    GetProp "s", property=PR_VALUE, result="v"
    GetProp "c", property=PR_WIDTH, result="w"
    GetProp "g", property=PR_PLAYING, result="playing"
    GetProp "l", property=PR_HEIGHT, result="h"
    [stop] Wait
Else
    GameLoad slot=1
    [stop] Wait
)";

TEST(ControlsSaveRun, LoadedControlsDrawTheSameAndKeepTheirValues) {
  TempDir work;
  const std::string game = BuildTestGame(
      work, {{"mira.mpt", "title \"controls\"\nscreen 240, 120\nstart \"start.msb\"\nvar int runs = 0\n"
                          "var int v = 0\nvar int w = 0\nvar int h = 0\nvar bool playing = true\n"},
             {"start.mst", kStart},
             {"track.png", Pattern(400, 6, 1)},
             {"short.png", Pattern(200, 6, 2)},
             {"thumb.png", Pattern(30, 10, 3)},
             {"buttons.png", Pattern(48, 8, 4)},
             {"gauge.png", Pattern(20, 8, 5)},
             {"digits.png", Pattern(160, 16, 6)}});
  // The press at 123, 25 grabs the thumb at value 50, centred at 23 + 2 x 50. Moving to 73 drags
  // it to value 25, and the last move leaves the pointer at 200, 110, below every control.
  work.Write("input.txt", "3 down 123 25\n4 move 73 25\n5 up\n6 move 200 110\n");
  const PlayerResult first = RunPlayer(work, {"--headless", "--frames", "30", "--input", work / "input.txt",
                                              "--screenshot", work / "first.png", game});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const PlayerResult second = RunPlayer(work, {"--headless", "--frames", "10", "--screenshot", work / "second.png",
                                               "--dump-vars", work / "vars.jsonl", game});
  // The values come from the loaded controls: the saved variable was 0.
  const std::string vars = work.Read("vars.jsonl");
  // w is the caption's three glyphs of 16 pixels each (3 x 16 = 48). h is the 16-pixel font at
  // zoomy 512, twice its height, and the gauge no longer plays.
  for (const char* v : {R"({"name": "v", "kind": "int", "dims": [], "values": [25]})",
                        R"({"name": "w", "kind": "int", "dims": [], "values": [48]})",
                        R"({"name": "playing", "kind": "bool", "dims": [], "values": [false]})",
                        R"({"name": "h", "kind": "int", "dims": [], "values": [32]})"})
    EXPECT_NE(vars.find(v), std::string::npos) << v << "\n" << vars;
  ASSERT_EQ(second.exit_code, 0) << second.err;
  const std::string a = work.Read("first.png"), b = work.Read("second.png");
  // The caption (white text at 150, 70, 32 pixels high) is drawn.
  platform::DecodedImage shown;
  std::string error;
  ASSERT_TRUE(platform::DecodePng(reinterpret_cast<const uint8_t*>(a.data()), a.size(), shown, error)) << error;
  int lit = 0;
  // The box spans x 150..199 and y 70..101. A pixel counts as lit when its first byte, blue in BGR
  // order, is above 128, which white text raises.
  for (int32_t y = 70; y < 102; ++y)
    for (int32_t x = 150; x < 200; ++x) lit += shown.bgr[size_t(y * shown.width + x) * 3] > 128;
  EXPECT_GT(lit, 10);
  // The screenshots of the saving run and the loading run must match byte for byte.
  EXPECT_TRUE(a == b) << "the loaded game shows another picture";
}

}  // namespace
}  // namespace mira::test
