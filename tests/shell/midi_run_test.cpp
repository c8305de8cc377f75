// MIDI tunes and CD tracks in whole games run headless, the mix rendered into a WAV file by the
// game clock: what reaches the file is checked for where it sounds, how loud, and that it is
// the same on every run.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "medialib/sound_files.h"
#include "player_run.h"
#include "rendered_mix.h"

namespace mira::test {
namespace {

const char* const kProject = R"(title "t"
screen 64, 48
start "start.msb"
var int ended = 0
var int len = 0
)";
const char* const kIdle = "Label loop\nWait duration=1\nJump \"start.msb\", label=loop\n";
const char* const kEndHandler = "Calc ended = ended + 1\n";

// Half a second of rest, then a chord for half a second (120 quarter notes a minute), on two
// tracks with their own programs.
const char* const kTune = R"(division 480
track
tempo 120
track
program 0 0
rest 480
chord 0 110 480 60 64 67
track
program 1 33
rest 480
note 1 36 120 480
)";

struct GameRun {
  Mix mix;
  std::string vars, err;
};

// The game's start page `page` run for `frames` frames of 20 ms; `files` joins the game's sources.
GameRun RunGame(const std::string& page, int frames, GameSources files = {}, const std::vector<std::string>& env = {}) {
  TempDir work;
  files["mira.mpt"] = kProject;
  files["start.mst"] = page;
  files["end.mst"] = kEndHandler;
  const std::string folder = BuildTestGame(work, files);
  PlayerResult r = RunPlayer(work, {"--headless", "--frames", std::to_string(frames), "--frame-ms", "20", "--audio-out",
                                    work / "mix.wav", "--dump-vars", work / "vars.jsonl", folder},
                             env);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return {ReadMix(work.Read("mix.wav")), work.Read("vars.jsonl"), r.err};
}

size_t FirstAbove(const std::vector<int16_t>& s, int level, size_t from = 0) {
  for (size_t i = from; i < s.size(); ++i)
    if (std::abs(s[i]) > level) return i;
  return s.size();
}
double Rms(const std::vector<int16_t>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) sum += double(s[i]) * s[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0;
}
std::string IntVar(const char* name, int value) {
  return std::string("{\"name\": \"") + name + "\", \"kind\": \"int\", \"dims\": [], \"values\": [" + std::to_string(value) + "]}";
}

const std::string kPlayTune = std::string(R"(Sound name="bgm", source="tune.mid", volume=1000, onplayend="end.msb"
Calc len = GetProp("bgm", PR_COUNT)
)") + kIdle;

TEST(MidiRun, ATuneSoundsWhereItsNotesAreAndIsTheSameOnEveryRun) {
  GameRun a = RunGame(kPlayTune, 75, {{"tune.midt", kTune}});
  ASSERT_EQ(a.mix.left.size(), 44100u * 3 / 2);
  EXPECT_EQ(a.err, "");
  // Silent through the rest; the chord begins half a second after the first frame or two.
  const size_t onset = FirstAbove(a.mix.left, 200);
  EXPECT_GE(onset, 44100u / 2);
  EXPECT_LT(onset, 44100u / 2 + 44100u / 20);
  EXPECT_GT(Rms(a.mix.left, onset, onset + 44100 / 4), 1000.0);
  EXPECT_GT(Rms(a.mix.right, onset, onset + 44100 / 4), 1000.0);
  // The tune is 1 s long: its end handler ran once, and what rings on dies away.
  EXPECT_NE(a.vars.find(IntVar("ended", 1)), std::string::npos) << a.vars;
  EXPECT_NE(a.vars.find(IntVar("len", 1000)), std::string::npos) << a.vars;
  EXPECT_LT(Rms(a.mix.left, 44100 * 14 / 10, 44100 * 15 / 10), 50.0);

  GameRun b = RunGame(kPlayTune, 75, {{"tune.midt", kTune}});
  EXPECT_TRUE(a.mix.left == b.mix.left && a.mix.right == b.mix.right);
}

TEST(MidiRun, VolumeScalesTheChannelsAndARepeatingTunePlaysOn) {
  // Half volume (-5000) scales every channel's controller 7 to half: much quieter, not silent.
  // Set to repeat, the chord comes round again a second later.
  GameRun full = RunGame(kPlayTune, 75, {{"tune.midt", kTune}});
  GameRun half = RunGame(std::string(R"(Sound name="bgm", source="tune.mid", volume=500, repeat=true, onplayend="end.msb"
)") + kIdle,
                     125, {{"tune.midt", kTune}});
  const size_t onset = FirstAbove(full.mix.left, 200);
  const double loud = Rms(full.mix.left, onset, onset + 44100 / 4);
  const double quiet = Rms(half.mix.left, onset, onset + 44100 / 4);
  EXPECT_GT(quiet, loud / 20);
  EXPECT_LT(quiet, loud / 2);
  const size_t again = FirstAbove(half.mix.left, 50, onset + 44100 * 7 / 10);
  EXPECT_NEAR(double(again), double(onset + 44100), 44100 / 20.0);
  EXPECT_NE(half.vars.find(IntVar("ended", 0)), std::string::npos) << half.vars;
}

TEST(MidiRun, TheSoundSwitchHoldsATuneAndBringsItBack) {
  // Started while sound is off, the tune waits for it to come on (at 300 ms); off again 200 ms
  // into the rest, it holds there; on at 900 ms, it goes on from where it was held, so the chord
  // (500 ms into the tune) sounds at 1.2 s.
  GameRun r = RunGame(std::string(R"(Calc @SoundON = false
Sound name="bgm", source="tune.mid", volume=1000
Wait duration=300
Calc @SoundON = true
Wait duration=200
Calc @SoundON = false
Wait duration=400
Calc @SoundON = true
)") + kIdle,
                      80, {{"tune.midt", kTune}});
  const size_t onset = FirstAbove(r.mix.left, 200);
  EXPECT_NEAR(double(onset), 44100 * 1.2, 44100 * 0.05);
  EXPECT_GT(Rms(r.mix.left, 44100 * 13 / 10, 44100 * 14 / 10), 1000.0);
}

TEST(MidiRun, WithoutASoundFontTheTuneIsSilentButKeepsItsTime) {
  GameRun r = RunGame(kPlayTune, 75, {{"tune.midt", kTune}}, {"MIRA_SOUNDFONT=/nonexistent/font.sf2"});
  EXPECT_EQ(r.err, "miraplayer: MIDI plays silently: cannot load the sound font /nonexistent/font.sf2\n");
  EXPECT_EQ(FirstAbove(r.mix.left, 0), r.mix.left.size());
  EXPECT_NE(r.vars.find(IntVar("ended", 1)), std::string::npos) << r.vars;
}

TEST(MidiRun, ADamagedSongIsSaidOnceAndEndsAtOnce) {
  GameRun r = RunGame(std::string(R"(Sound name="a", source="bad.mid", volume=1000, onplayend="end.msb"
Sound name="b", source="bad.mid", volume=1000
)") + kIdle,
                  10, {{"bad.mid", "this is not a song"}});
  EXPECT_EQ(r.err, "miraplayer: bad.mid: MIDI data: not a standard MIDI file\n");
  EXPECT_NE(r.vars.find(IntVar("ended", 1)), std::string::npos) << r.vars;
}

TEST(CdRun, ATrackPlaysFromItsFileAndOneWithoutAFileIsSilent) {
  // Track 2 is an Ogg file of the game; track 5 has none: it is said once and stays silent, and
  // it never ends.
  const std::string ogg = MakeOgg(Tone(44100 / 2, 2, 44100, 440.0), 2, 44100);
  GameRun r = RunGame(std::string(R"(Sound name="cd", source="CD_2", volume=1000, onplayend="end.msb"
Sound name="none", source="CD_5", volume=1000, onplayend="end.msb"
Calc len = GetProp("cd", PR_COUNT)
)") + kIdle,
                  50, {{"cd/track02.ogg", ogg}});
  EXPECT_EQ(r.err, "miraplayer: CD_5: no cd/track file for it in the game folder; the track is silent\n");
  const size_t onset = FirstAbove(r.mix.left, 100);
  ASSERT_LT(onset, 44100u / 10);
  EXPECT_GT(Rms(r.mix.left, onset, onset + 44100 / 4), 1000.0);
  EXPECT_LT(Rms(r.mix.left, onset + 44100 * 6 / 10, r.mix.left.size()), 1.0);  // half a second long
  EXPECT_NE(r.vars.find(IntVar("ended", 1)), std::string::npos) << r.vars;
  EXPECT_NE(r.vars.find(IntVar("len", 500)), std::string::npos) << r.vars;
}

}  // namespace
}  // namespace mira::test
