// The demo's music, rendered from its score at build time, heard in the demo's mix: it fades in
// on the title and keeps playing past the end of its 20-second loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "player_run.h"

namespace mira::test {
namespace {

// The root mean square of both channels over each whole second of a 44.1 kHz stereo WAV.
std::vector<double> LevelPerSecond(const std::string& wav) {
  std::vector<double> levels;
  const size_t frames = wav.size() > 44 ? (wav.size() - 44) / 4 : 0;
  for (size_t second = 0; (second + 1) * 44100 <= frames; ++second) {
    double sum = 0;
    for (size_t i = second * 44100 * 2; i < (second + 1) * 44100 * 2; ++i) {
      int16_t v;
      std::memcpy(&v, wav.data() + 44 + 2 * i, 2);
      sum += double(v) * v;
    }
    levels.push_back(std::sqrt(sum / (44100 * 2)));
  }
  return levels;
}

TEST(DemoMusic, FadesInOnTheTitleAndLoops) {
  TempDir work;
  PlayerResult r = RunPlayer(work, {"--headless", "--frames", "1500", "--frame-ms", "16", "--audio-out",
                                    work / "mix.wav", MIRA_DEMO_GAME});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<double> level = LevelPerSecond(work.Read("mix.wav"));
  ASSERT_EQ(level.size(), 24u);
  EXPECT_LT(level[0], level[3] / 10);  // the two-second fade-in
  for (size_t s = 3; s < level.size(); ++s) EXPECT_GT(level[s], 1000) << s;  // on through the loop at 20 s
}

}  // namespace
}  // namespace mira::test
