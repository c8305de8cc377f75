// The pieces of sound playback that need no library: volume mapping, fade envelopes by the
// running clock, and the stream callbacks the library reads game data through.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "components/mixer_fade.h"
#include "components/running_clock.h"
#include "components/sound.h"
#include "data/stream.h"
#include "media/media_item.h"
#include "media/media_streams.h"

namespace mira {
namespace {

// Keeps the last volume written to it and counts Play calls, so a test can read what a fade did;
// the constructor flag is what IsMidi answers.
class FakeItem : public TDMediaItem {
 public:
  explicit FakeItem(bool midi = false) : midi_(midi) {}
  int32_t GetVol() override { return volume; }
  void SetVol(int32_t v) override { volume = v; }
  void Play() override { ++plays; }
  bool IsMidi() const override { return midi_; }
  int32_t volume = 0;
  int plays = 0;

 private:
  bool midi_;
};

struct ClockFixture : ::testing::Test {
  uint32_t now = 1000;
  // Every read of the running clock returns `now`, so a test moves time by changing that field;
  // TearDown removes the hook so no later test reads a fixture that is gone.
  void SetUp() override { SetRunningClock([this] { return now; }); }
  void TearDown() override { SetRunningClock(nullptr); }
};

TEST(SoundVolume, MapsTheSettingOntoHundredthsOfADecibel) {
  struct Case {
    int32_t volume;
    bool midi;
    int32_t mapped;
  } cases[] = {{0, false, -10000}, {1, false, -4995}, {500, false, -2500}, {1000, false, 0},
               {2000, false, 0},   {-5, false, -10000}, {500, true, -5000}, {0, true, -10000}, {1000, true, 0}};
  // A non-MIDI setting fills only the upper half of the range: 500 gives -2500 and 1 gives -4995.
  // Zero or below is -10000, and anything above 1000 stays at 0. MIDI uses the whole range, so 500
  // gives -5000.
  for (const Case& c : cases) EXPECT_EQ(TMiraSound::MappedVolume(c.volume, c.midi), c.mapped) << c.volume;
}

using FadeTest = ClockFixture;

TEST_F(FadeTest, AFadeInStartsTheItemAtTheMidpointAndReachesItsTarget) {
  FakeItem item;
  TMiraMixerFadein fade(item, 0, 1000);
  // The first Step plays the item at -10000 before any time has passed.
  EXPECT_FALSE(fade.Step());  // starts the item from silence
  EXPECT_EQ(item.plays, 1);
  EXPECT_EQ(item.volume, -10000);
  struct {
    uint32_t t;
    int32_t volume;
    bool done;
  } steps[] = {{1, -4995, false}, {500, -2500, false}, {999, -5, false}, {1000, 0, true}};
  for (const auto& s : steps) {
    // Times count from the start at 1000 and follow the same mapping as above; only t = 1000
    // reports the fade done.
    now = 1000 + s.t;
    EXPECT_EQ(fade.Step(), s.done) << s.t;
    EXPECT_EQ(item.volume, s.volume) << s.t;
  }
}

TEST_F(FadeTest, AFadeOutHalvesTheRangeAndAMidiFadeUsesAllOfIt) {
  FakeItem ogg, midi(true);
  ogg.volume = midi.volume = 0;
  TMiraMixerFadeout a(ogg, 1000), b(midi, 1000);
  EXPECT_FALSE(a.Step());
  EXPECT_FALSE(b.Step());
  now += 500;
  a.Step(), b.Step();
  EXPECT_EQ(ogg.volume, -2500);
  EXPECT_EQ(midi.volume, -5000);
  now += 500;
  // The finishing step writes no volume, so the item keeps the -2500 set at the halfway step.
  EXPECT_TRUE(a.Step());  // finished; the owner lets the item go
  EXPECT_EQ(ogg.volume, -2500);
}

TEST_F(FadeTest, LongFadesDoNotOverflow) {
  // 2^31 − 1 ms: t × span would overflow 32 bits long before the end.
  FakeItem item;
  TMiraMixerFadein fade(item, 0, INT32_MAX);
  fade.Step();
  // 2000000000 of 2147483647 ms is about 93% of the fade, so a correct result lies above -5000 and
  // below 0.
  now += 2000000000u;
  fade.Step();
  EXPECT_LT(item.volume, 0);
  EXPECT_GT(item.volume, -5000);
}

TEST(MediaStreams, AnswerForTheStreamOrZeroWithoutOne) {
  EXPECT_EQ(MediaStreamSize(nullptr), 0);
  char buffer[8] = {};
  EXPECT_EQ(MediaStreamRead(nullptr, buffer, 8), 0);
  EXPECT_EQ(MediaStreamPosition(nullptr), 0);
  EXPECT_EQ(MediaStreamSeek(nullptr, 3), 0);

  TMemoryStream s;
  s.Write("abcdefgh", 8);
  EXPECT_EQ(MediaStreamSize(&s), 8);
  // Seek answers the new position; reading 8 at position 5 gets only the 3 bytes left.
  EXPECT_EQ(MediaStreamSeek(&s, 5), 5);
  EXPECT_EQ(MediaStreamRead(&s, buffer, 8), 3);  // only what remains
  EXPECT_EQ(std::string(buffer, 3), "fgh");
  EXPECT_EQ(MediaStreamPosition(&s), 8);
  EXPECT_EQ(MediaStreamSeek(&s, -1), -1);
  EXPECT_EQ(MediaStreamRead(&s, buffer, -4), 0);
}

}  // namespace
}  // namespace mira
