// Sliders and scroll bars in a running game: drags, clicks on the step buttons and the track,
// held buttons and tracks that repeat, arrow keys, and what the script hears of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/player_run.h"
#include "support/png_bytes.h"

namespace mira::test {
namespace {

// An opaque picture of w x h in one grey level.
std::string Flat(int32_t w, int32_t h, uint8_t level) {
  std::vector<uint8_t> rgba;
  for (int32_t i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {level, level, level, 255});
  return PngFromRgba(w, h, rgba);
}

// The pictures: a track of two 200 x 6 cells (100 x 6 for the scroll bars, 6 x 100 upright), a
// thumb of three 10 x 10 cells, buttons of six 8 x 8 cells. Handlers log "h" (hold), "r" (release) and "n<value>".
GameSources Sources(const std::string& start) {
  return {{"mira.mpt", "title \"controls\"\nscreen 320, 200\nstart \"start.msb\"\nvar str log = \"\"\n"},
          {"start.mst", start},
          {"notify.mst", "Calc log = log ~ @Sender ~ \"n\" ~ @ParamStr[0] ~ \",\"\n"},
          {"hold.mst", "Calc log = log ~ @Sender ~ \"h,\"\n"},
          {"release.mst", "Calc log = log ~ @Sender ~ \"r,\"\n"},
          {"track.png", Flat(400, 6, 90)},
          {"short.png", Flat(200, 6, 90)},
          {"vtrack.png", Flat(12, 100, 90)},
          {"thumb.png", Flat(30, 10, 200)},
          {"buttons.png", Flat(48, 8, 150)}};
}

const char* const kHandlers =
    R"(onnotify="notify.msb", onhold="hold.msb", onrelease="release.msb", handlekey=true, alpha=255, parent="", visible=true)";

std::string RunLog(const GameSources& sources, const std::string& input, int frames) {
  TempDir work;
  const std::string game = BuildTestGame(work, sources);
  work.Write("input.txt", input);
  const PlayerResult r = RunPlayer(work, {"--headless", "--frames", std::to_string(frames), "--input",
                                          work / "input.txt", "--dump-vars", work / "vars.jsonl", game});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string vars = work.Read("vars.jsonl");
  const std::string key = R"("name": "log", "kind": "str", "dims": [], "values": [")";
  const size_t at = vars.find(key);
  if (at == std::string::npos) return "no log: " + vars;
  return vars.substr(at + key.size(), vars.find('"', at + key.size()) - at - key.size());
}

// A horizontal slider at (10, 20): 226 x 10; buttons at x 10..17 and 228..235, track from x 23
// (value 0) over 200 pixels, so value v has its thumb centre at 23 + 2v.
TEST(SliderRun, DragButtonsTrackAndKeys) {
  const std::string start = std::string("SliderNew name=\"s\", source=\"track.png\", thumbsource=\"thumb.png\", ") +
                            "buttonsource=\"buttons.png\", left=10, top=20, min=0, max=100, value=50, " + kHandlers +
                            "\n[stop] Wait\n";
  const std::string log = RunLog(Sources(start),
                                 "3 down 123 25\n"      // the thumb centre: grabbed where it stands
                                 "4 move 73 25\n"       // to 25
                                 "5 up\n"
                                 "7 click 14 24\n"      // the left button: 24
                                 "9 click 173 24\n"     // the track: the thumb jumps to 75
                                 "11 key right\n12 keyup right\n"   // 76
                                 "13 key left\n14 keyup left\n"     // 75
                                 "16 down 231 24\n"     // the right button held ...
                                 "42 up\n",             // ... 26 frames of 16 ms: 3 repeats
                                 45);
  EXPECT_EQ(log, "sh,sn25,sr,sn24,sh,sn75,sr,sn76,sn75,sn76,sn77,sn78,sn79,");
}

TEST(SliderRun, HeldStepButtonPausesOffTheButton) {
  const std::string start = std::string("SliderNew name=\"s\", source=\"track.png\", thumbsource=\"thumb.png\", ") +
                            "buttonsource=\"buttons.png\", left=10, top=20, min=0, max=100, value=50, " + kHandlers +
                            "\n[stop] Wait\n";
  // Held from frame 3; off the button from frame 10 to 40 (no steps), back on until 48.
  const std::string log =
      RunLog(Sources(start), "3 down 231 24\n10 move 150 100\n40 move 231 24\n48 up\n", 50);
  // The press, then the repeats that fall due while the pointer is on the button again (frames
  // 41, 44 and 47).
  EXPECT_EQ(log, "sn51,sn52,sn53,sn54,");
}

// A vertical slider's upper button and the Up key raise its value; a vertical scroll bar's lower
// them. At Max the raising key posts nothing.
TEST(SliderRun, VerticalDirections) {
  const std::string start =
      std::string("SliderNew name=\"v\", source=\"vtrack.png\", thumbsource=\"thumb.png\", buttonsource=\"buttons.png\", ") +
      "orientation=1, left=10, top=10, min=0, max=10, value=5, " + kHandlers + "\n" +
      "ScrollbarNew name=\"b\", source=\"vtrack.png\", thumbsource=\"thumb.png\", buttonsource=\"buttons.png\", " +
      "orientation=1, left=60, top=10, min=0, max=10, value=10, " + kHandlers + "\n[stop] Wait\n";
  // Slider: 10 x 126, upper button at y 10..17 (x 11..18). Scroll bar: 10 x 116 at (60, 10).
  const std::string log = RunLog(Sources(start),
                                 "3 click 14 13\n"                  // v: 6
                                 "5 key up\n6 keyup up\n"           // v: 7
                                 "8 click 64 13\n"                  // b: 9
                                 "10 key up\n11 keyup up\n"         // b: 8
                                 "12 key down\n13 keyup down\n",    // b: 9
                                 15);
  EXPECT_EQ(log, "vn6,vn7,bn9,bn8,bn9,");
}

// Scroll bar, track 100 wide at x 18..117, thumb 10: pressing the track at x 68 adds LargeChange
// at once, after 300 ms and every 50 ms, until the thumb covers the pointer; the release posts
// nothing.
TEST(SliderRun, ScrollbarTrackRepeatsUntilTheThumbCoversThePointer) {
  const std::string start =
      std::string("ScrollbarNew name=\"b\", source=\"short.png\", thumbsource=\"thumb.png\", ") +
      "buttonsource=\"buttons.png\", left=10, top=20, min=0, max=100, value=0, largechange=10, " + kHandlers +
      "\n[stop] Wait\n";
  const std::string log = RunLog(Sources(start), "3 down 68 24\n60 up\n", 62);
  EXPECT_EQ(log, "bn10,bn20,bn30,bn40,bn50,");
}

}  // namespace
}  // namespace mira::test
