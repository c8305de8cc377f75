// Sounds in whole games run headless with the mix rendered into a WAV file by the game clock:
// what reaches the file is checked sample by sample (levels, sides, ends, envelopes).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "player_run.h"
#include "rendered_mix.h"

namespace mira::test {
namespace {

const char* const kProject = R"(title "t"
screen 64, 48
start "start.msb"
var int ended = 0
)";

constexpr int16_t kLevel = 8000;

// A mono 16-bit 44.1 kHz WAV of `ms` milliseconds at a constant level.
std::string ConstantWav(int ms) {
  const uint32_t frames = uint32_t(ms) * 44100 / 1000, data = frames * 2;
  std::string w = "RIFF";
  auto u32 = [&w](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(char(v >> (8 * i))); };
  auto u16 = [&w](uint16_t v) { w.push_back(char(v)), w.push_back(char(v >> 8)); };
  u32(36 + data);
  w += "WAVEfmt ";
  u32(16), u16(1), u16(1), u32(44100), u32(88200), u16(2), u16(16);
  w += "data";
  u32(data);
  for (uint32_t i = 0; i < frames; ++i) u16(uint16_t(kLevel));
  return w;
}

// The mix of a game whose start page is `page`, run for `frames` frames of 20 ms.
Mix RunMix(const std::string& page, int frames, std::string* vars = nullptr, const std::string& handler = "",
           const std::string& said = "") {
  TempDir work;
  GameSources game = {{"mira.mpt", kProject}, {"start.mst", page}, {"beep.wav", ConstantWav(300)}};
  if (!handler.empty()) game["end.mst"] = handler;
  std::string folder = BuildTestGame(work, game);
  PlayerResult r = RunPlayer(work, {"--headless", "--frames", std::to_string(frames), "--frame-ms", "20",
                                    "--audio-out", work / "mix.wav", "--dump-vars", work / "vars.jsonl", folder});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, said);
  if (vars) *vars = work.Read("vars.jsonl");
  return ReadMix(work.Read("mix.wav"));
}

const char* const kIdle = "Label loop\nWait duration=1\nJump \"start.msb\", label=loop\n";

size_t FirstSound(const std::vector<int16_t>& s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] != 0) return i;
  return s.size();
}
size_t CountAt(const std::vector<int16_t>& s, int16_t level) {
  size_t n = 0;
  for (int16_t v : s) n += v == level;
  return n;
}

TEST(SoundRun, ASoundPlaysOnceAtFullLevelAndPostsItsEnd) {
  std::string vars;
  Mix m = RunMix(std::string("Sound name=\"se\", source=\"beep.wav\", volume=1000, onplayend=\"end.msb\"\n") + kIdle,
                 50, &vars, "Calc ended = ended + 1\n");
  // 50 frames of 20 ms: one second of mix.
  ASSERT_EQ(m.left.size(), 44100u);
  const size_t start = FirstSound(m.left);
  ASSERT_LT(start, 44100u / 10);  // it starts within the first frames
  // The whole 300 ms at the sound's own level on both sides, then silence.
  EXPECT_EQ(CountAt(m.left, kLevel), 13230u);
  EXPECT_EQ(CountAt(m.right, kLevel), 13230u);
  for (size_t i = start + 13230; i < m.left.size(); ++i) ASSERT_EQ(m.left[i], 0) << i;
  EXPECT_NE(vars.find("{\"name\": \"ended\", \"kind\": \"int\", \"dims\": [], \"values\": [1]}"), std::string::npos) << vars;
}

TEST(SoundRun, RepeatBalanceAndVolumeShapeTheMix) {
  // Repeating: no gap until the end of the run. Balance to the right silences the left side; half
  // volume is -2500 hundredths of a decibel, 10^(-1.25) of the level.
  Mix m = RunMix(std::string("Sound name=\"bgm\", source=\"beep.wav\", volume=500, balance=10000, repeat=true\n") + kIdle, 50);
  ASSERT_EQ(m.left.size(), 44100u);
  const size_t start = FirstSound(m.right);
  ASSERT_LT(start, 44100u / 10);
  const int expected = int(std::lround(kLevel * std::pow(10.0, -2500 / 2000.0)));
  for (size_t i = start; i < m.right.size(); ++i) {
    ASSERT_NEAR(m.right[i], expected, 2) << i;
    ASSERT_EQ(m.left[i], 0) << i;
  }
}

TEST(SoundRun, AFadeInRisesFromTheMidpointAndAFadeOutEndsTheSound) {
  // Fade in over 200 ms (from -5000 up to full), hold, then MovieStop fades out over 200 ms and
  // the sound goes; its name is free for a new sound at once.
  Mix m = RunMix(std::string(R"(Sound name="bgm", source="beep.wav", volume=1000, repeat=true, delay=200
Wait duration=400
MovieStop "bgm", fade=200
Sound name="bgm", source="beep.wav", volume=0, repeat=true
)") + kIdle,
                 50);
  ASSERT_EQ(m.left.size(), 44100u);
  const size_t start = FirstSound(m.left);
  ASSERT_LT(start, 44100u / 10);
  // Early in the fade-in the level is near -5000 (about 3/1000 of full); it rises to full.
  EXPECT_LT(m.left[start + 100], kLevel / 100);
  EXPECT_GT(m.left[start + 4410 * 3], m.left[start + 4410]);  // still rising at 100 ms… 300 ms
  EXPECT_EQ(m.left[start + 44100 * 3 / 10], kLevel);           // full after the fade
  // The fade-out ends with silence well before the run does (the new sound is silent).
  for (size_t i = 44100 * 9 / 10; i < m.left.size(); ++i) ASSERT_EQ(m.left[i], 0) << i;
  // And on the way down it passed through levels between.
  size_t between = 0;
  for (size_t i = start + 44100 * 4 / 10; i < 44100 * 9 / 10; ++i) between += m.left[i] > 0 && m.left[i] < kLevel;
  EXPECT_GT(between, 1000u);
}

TEST(SoundRun, AFinishedSoundSetToRepeatStartsAgain) {
  std::string vars;
  // The 300 ms sound ends (its handler runs once); set to repeat at 500 ms it plays from the start
  // and goes on to the end of the run.
  Mix m = RunMix(std::string(R"(Sound name="se", source="beep.wav", volume=1000, onplayend="end.msb"
Wait duration=500
SetProp "se", property=PR_REPEAT, value=true
)") + kIdle,
                 50, &vars, "Calc ended = ended + 1\n");
  ASSERT_EQ(m.left.size(), 44100u);
  const size_t start = FirstSound(m.left);
  EXPECT_EQ(m.left[start + 13230 + 441], 0);  // the gap after the first play
  for (size_t i = 44100 * 6 / 10; i < m.left.size(); ++i) ASSERT_EQ(m.left[i], kLevel) << i;
  EXPECT_NE(vars.find("{\"name\": \"ended\", \"kind\": \"int\", \"dims\": [], \"values\": [1]}"), std::string::npos) << vars;
}

TEST(SoundRun, TheRenderedMixIsTheSameOnEveryRun) {
  const std::string page = std::string(R"(Sound name="a", source="beep.wav", volume=700, repeat=true, delay=300
Wait duration=200
Sound name="b", source="beep.wav", volume=1000, balance=-4000
)") + kIdle;
  Mix first = RunMix(page, 40), second = RunMix(page, 40);
  ASSERT_EQ(first.left.size(), 44100u * 8 / 10);
  EXPECT_TRUE(first.left == second.left && first.right == second.right);
}

TEST(SoundRun, PauseHoldsTheSoundAndAMissingFileEndsAtOnce) {
  std::string vars;
  // Paused after 100 ms for 400 ms, the 300 ms sound is still heard at the end. The missing file
  // is said once and its sound ends as a finished one (its end handler runs).
  Mix m = RunMix(std::string(R"(Sound name="se", source="beep.wav", volume=1000
Sound name="gone", source="nothere.wav", volume=1000, onplayend="end.msb"
Wait duration=100
SetProp "se", property=PR_PAUSED, value=true
Wait duration=400
SetProp "se", property=PR_PAUSED, value=false
)") + kIdle,
                 50, &vars, "Calc ended = ended + 1\n",
                 reinterpret_cast<const char*>(u8"miraplayer: nothere.wav:ファイルがありません\n"));
  ASSERT_EQ(m.left.size(), 44100u);
  const size_t start = FirstSound(m.left);
  EXPECT_EQ(CountAt(m.left, kLevel), 13230u);  // all of it, split around the pause
  size_t silent_run = 0, longest = 0;
  for (size_t i = start; i < start + 13230 + 44100 / 2 && i < m.left.size(); ++i) {
    silent_run = m.left[i] == 0 ? silent_run + 1 : 0;
    longest = std::max(longest, silent_run);
  }
  EXPECT_GT(longest, 44100u * 3 / 10);  // the pause
  EXPECT_NE(vars.find("{\"name\": \"ended\", \"kind\": \"int\", \"dims\": [], \"values\": [1]}"), std::string::npos) << vars;
}

TEST(SoundRun, TheSoundSwitchHoldsSoundsUntilItIsOnAgain) {
  // Sound off before the sound starts: nothing is heard for 400 ms; switched on, the sound
  // plays from its beginning, all of it.
  Mix m = RunMix(std::string(R"(Calc @SoundON = false
Sound name="se", source="beep.wav", volume=1000
Wait duration=400
Calc @SoundON = true
)") + kIdle,
                 50);
  ASSERT_EQ(m.left.size(), 44100u);
  const size_t start = FirstSound(m.left);
  EXPECT_GE(start, 44100u * 4 / 10);
  EXPECT_LT(start, 44100u * 5 / 10);
  EXPECT_EQ(CountAt(m.left, kLevel), 13230u);
}

TEST(SoundRun, ASavedGameBringsItsSoundAndTimerBack) {
  // The first run starts a looping sound (left side only) and a timer and saves; the second loads
  // the save: the sound plays again from where it was, and the timer goes on firing.
  TempDir work;
  const char* const project = R"(title "t"
screen 64, 48
start "start.msb"
var int runs = 0
)";
  const char* const start = R"(Calc runs = runs + 1
If runs == 1
    VarNew "hits", kind=int, value=0
    Sound name="bgm", source="beep.wav", volume=1000, repeat=true, balance=-10000
    Timer name="tick", delay=100, onnotify="tick.msb"
    Wait duration=200
    GameSave slot=1, caption="first"
    [stop] Wait
Else
    GameLoad slot=1
    [stop] Wait
)";
  std::string game = BuildTestGame(work, {{"mira.mpt", project}, {"start.mst", start}, {"tick.mst", "Calc hits = hits + 1\n"},
                                          {"beep.wav", ConstantWav(300)}});
  auto run = [&](int frames) {
    PlayerResult r = RunPlayer(work, {"--headless", "--frames", std::to_string(frames), "--frame-ms", "20", "--audio-out",
                                      work / "mix.wav", "--dump-vars", work / "vars.jsonl", game});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
  };
  run(15);
  const std::string saved = work.Read("vars.jsonl");
  run(40);
  const std::string loaded = work.Read("vars.jsonl");
  Mix m = ReadMix(work.Read("mix.wav"));
  ASSERT_EQ(m.left.size(), 44100u * 8 / 10);
  // After the load (within the first frames) the sound plays on the left to the end of the run.
  for (size_t i = 44100 / 5; i < m.left.size(); ++i) {
    ASSERT_EQ(m.left[i], kLevel) << i;
    ASSERT_EQ(m.right[i], 0) << i;
  }
  auto hits = [](const std::string& vars) {
    const std::string key = "{\"name\": \"hits\", \"kind\": \"int\", \"dims\": [], \"values\": [";
    size_t at = vars.find(key);
    return at == std::string::npos ? -1 : std::stoi(vars.substr(at + key.size()));
  };
  EXPECT_GE(hits(saved), 1);
  EXPECT_GT(hits(loaded), hits(saved) + 3);
}

}  // namespace
}  // namespace mira::test
