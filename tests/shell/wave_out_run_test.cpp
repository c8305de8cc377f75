// The wave-out path in whole games: a copy of the program with game.ini (DirectSound=0) beside
// it plays Ogg and WAV sounds through its own mixer, and the rendered mix shows its integer
// volume rule, its saturating sum and its conversion of 22.05 kHz sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "player_run.h"
#include "rendered_mix.h"

namespace mira::test {
namespace {

std::string Wav(uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples) {
  std::string w = "RIFF";
  auto u32 = [&w](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(char(v >> (8 * i))); };
  auto u16 = [&w](uint16_t v) { w.push_back(char(v)), w.push_back(char(v >> 8)); };
  const uint32_t data = uint32_t(samples.size() * 2);
  u32(36 + data);
  w += "WAVEfmt ";
  u32(16), u16(1), u16(channels), u32(rate), u32(rate * channels * 2), u16(uint16_t(channels * 2)), u16(16);
  w += "data";
  u32(data);
  for (int16_t s : samples) u16(uint16_t(s));
  return w;
}

// 300 ms at a constant level on each side.
std::string Constant(uint32_t rate, int16_t left, int16_t right) {
  std::vector<int16_t> s;
  for (uint32_t i = 0; i < rate * 3 / 10; ++i) s.push_back(left), s.push_back(right);
  return Wav(rate, 2, s);
}

Mix RunWaveOut(const std::string& page, int frames) {
  TempDir work;
  const std::string folder = BuildTestGame(work, {{"mira.mpt", "title \"t\"\nscreen 64, 48\nstart \"start.msb\"\n"},
                                                  {"start.mst", page + "Label loop\nWait duration=1\nJump \"start.msb\", label=loop\n"},
                                                  {"loud.wav", Constant(44100, 30000, -30000)},
                                                  {"level.wav", Constant(44100, 8000, 8000)},
                                                  {"half.wav", Constant(22050, 1000, -1000)}});
  std::filesystem::create_directories(work / "bin");
  const std::filesystem::path program = MIRAPLAYER_PATH;
  std::filesystem::copy_file(program, work / "bin/miraplayer");
  std::filesystem::copy_file(program.parent_path() / "libmira.so", work / "bin/libmira.so");
  work.Write("bin/game.ini", "[Sound]\r\nDirectSound=0\r\nDelayTime=100\r\n");
  PlayerResult r = RunProgram(work, {work / "bin/miraplayer", "--headless", "--frames", std::to_string(frames), "--frame-ms",
                                     "20", "--audio-out", work / "mix.wav", folder});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  return ReadMix(work.Read("mix.wav"));
}

size_t Count(const std::vector<int16_t>& s, int16_t v) { return size_t(std::count(s.begin(), s.end(), v)); }

TEST(WaveOutRun, VolumeIsAnIntegerScaleAndSoundsAddWithSaturation) {
  // Volume 500 is -2500: a scale of 128/256, exactly half. Two loud sounds together saturate.
  Mix m = RunWaveOut("Sound name=\"a\", source=\"level.wav\", volume=500\nWait duration=400\n"
                     "Sound name=\"b\", source=\"loud.wav\", volume=1000\nSound name=\"c\", source=\"loud.wav\", volume=1000\n",
                     50);
  ASSERT_EQ(m.left.size(), 44100u);
  EXPECT_EQ(Count(m.left, 4000), 13230u);
  EXPECT_EQ(Count(m.left, 32767), 13230u);
  EXPECT_EQ(Count(m.right, -32768), 13230u);
}

TEST(WaveOutRun, A22kStereoSourcePlaysAtItsSpeedWithItsSidesInPlace) {
  Mix m = RunWaveOut("Sound name=\"h\", source=\"half.wav\", volume=1000\n", 30);
  EXPECT_EQ(Count(m.left, 1000), 13230u);
  EXPECT_EQ(Count(m.right, -1000), 13230u);
}

}  // namespace
}  // namespace mira::test
