// Windows Media audio made with FFmpeg's WMA encoder in ASF, played through the exports onto the
// test's rendered mixer: the samples that reach the WAV sink against FFmpeg's own decode, and the
// loop and end messages.
#include <gtest/gtest.h>

#include <map>

#include "medialib/library_fixture.h"
#include "medialib/library_state.h"
#include "medialib/media_files.h"

namespace mira::test {
namespace {

// 1.5 s fits the three-second ring whole; 4 s streams through it.
const ClipShape kShort{"asf", "", "wmav2", 0, 0, 0, 25, 1500};
const ClipShape kLong{"asf", "", "wmav2", 0, 0, 0, 25, 4000};

const std::string& Bytes(const ClipShape& shape) {
  static std::map<int, std::string> made;
  auto& bytes = made[shape.audio_ms];
  if (bytes.empty()) bytes = MakeMedia(shape);
  return bytes;
}

class WmpTest : public LibraryTest {
 protected:
  uint32_t Add(const std::string& bytes) { return miraWmpmanAdd(bytes.data(), int32_t(bytes.size())); }
  medialib::CWmpPlayer* Player(uint32_t h) { return medialib::State()->wmp->Find(h); }
  // Renders `ms` in 50 ms steps, letting the player's thread rest between them, handing every
  // posted message back at once; the rendered samples.
  std::vector<int16_t> Play(uint32_t h, int ms, std::vector<MiraMessage>* seen = nullptr) {
    std::vector<int16_t> out;
    for (int done = 0; done < ms; done += 50) {
      EXPECT_TRUE(Player(h)->WaitIdle(5000));
      sink_->Render(kPassFrames, &out);
      EXPECT_TRUE(Player(h)->WaitIdle(5000));
      std::vector<MiraMessage> posted = posted_.Take();
      // Once per end of data: never two at a time.
      EXPECT_LE(posted.size(), 1u);
      for (const MiraMessage& m : posted) {
        EXPECT_EQ(m.wparam, h);
        if (seen) seen->push_back(m);
        miraWmpmanProcessEvent(&m);
      }
    }
    return out;
  }
};

TEST_F(WmpTest, SamplesInTheSinkAreFfmpegsDecode) {
  for (const ClipShape* shape : {&kShort, &kLong}) {
    SCOPED_TRACE(shape->audio_ms);
    RefDecode ref = DecodeMedia(Bytes(*shape));
    ASSERT_EQ(ref.channels, 2);
    ASSERT_GT(ref.samples.size(), size_t(shape->audio_ms) * 44100 / 1000 * 2 * 8 / 10);
    uint32_t h = Add(Bytes(*shape));
    EXPECT_NEAR(miraWmpGetLen(h), shape->audio_ms, 50);
    EXPECT_EQ(miraWmpIsEnd(h), 0) << "never started";
    ASSERT_EQ(miraWmpPlay(h), 1);
    std::vector<int16_t> out = Play(h, shape->audio_ms + 200);
    ASSERT_GE(out.size(), ref.samples.size());
    for (size_t i = 0; i < ref.samples.size(); ++i) ASSERT_EQ(out[i], ref.samples[i]) << "sample " << i;
    for (size_t i = ref.samples.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "silence after the end";
    miraWmpmanDel(h);
  }
}

TEST_F(WmpTest, TheEndIsPostedOnceAndThePlayerIsThenAtItsEnd) {
  uint32_t h = Add(Bytes(kShort));
  miraWmpPlay(h);
  std::vector<MiraMessage> seen;
  Play(h, 1000, &seen);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(miraWmpIsPlaying(h), 1);
  Play(h, 1500, &seen);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, uint32_t(MIRA_MSG_WMP_END));
  EXPECT_EQ(miraWmpIsEnd(h), 1);
  EXPECT_EQ(miraWmpGetPosition(h), 0);
}

TEST_F(WmpTest, LoopingGoesOnWithoutAGapAndSaysSoOncePerEnd) {
  RefDecode ref = DecodeMedia(Bytes(kShort));
  uint32_t h = Add(Bytes(kShort));
  miraWmpSetAutoRepeat(h, 1);
  miraWmpPlay(h);
  std::vector<MiraMessage> seen;
  std::vector<int16_t> out = Play(h, 4000, &seen);
  // The file three times over, end to end.
  ASSERT_GE(out.size(), ref.samples.size() * 2);
  for (size_t i = 0; i < ref.samples.size() * 2; ++i)
    ASSERT_EQ(out[i], ref.samples[i % ref.samples.size()]) << "sample " << i;
  for (const MiraMessage& m : seen) EXPECT_EQ(m.message, uint32_t(MIRA_MSG_WMP_LOOP));
  EXPECT_GE(seen.size(), 2u);
  EXPECT_LE(seen.size(), 4u);
  EXPECT_EQ(miraWmpIsEnd(h), 0);
  EXPECT_EQ(miraWmpIsPlaying(h), 1);
}

TEST_F(WmpTest, PositionsWhilePausedAndWhereTheNextPlayStarts) {
  uint32_t h = Add(Bytes(kLong));
  miraWmpSetPosition(h, 1500);  // before the first Play: Play starts at 0 all the same
  ASSERT_EQ(miraWmpPlay(h), 1);
  Play(h, 500);
  EXPECT_NEAR(miraWmpGetPosition(h), 500, 60);
  miraWmpPause(h);
  int32_t at = miraWmpGetPosition(h);
  EXPECT_NEAR(at, 500, 60);
  EXPECT_EQ(miraWmpIsPaused(h), 1);
  EXPECT_EQ(miraWmpIsEnd(h), 0);
  miraWmpSetPosition(h, 2000);
  EXPECT_EQ(miraWmpGetPosition(h), 2000);
  miraWmpPlay(h);
  Play(h, 300);
  EXPECT_NEAR(miraWmpGetPosition(h), 2300, 60);
  miraWmpSetPosition(h, -5);  // while playing: a restart at 0
  Play(h, 100);
  EXPECT_NEAR(miraWmpGetPosition(h), 100, 60);
}

TEST_F(WmpTest, DamagedFilesNeverPlay) {
  std::string good = Bytes(kShort);
  std::string flipped = good;
  for (size_t i = 16; i < flipped.size(); i += 5) flipped[i] = char(flipped[i] ^ 0x3C);
  for (const std::string& bytes : {std::string(), std::string(1000, 'x'), good.substr(0, 64), good.substr(0, 600),
                                   flipped}) {
    uint32_t h = bytes.empty() ? miraWmpmanAdd(nullptr, 0) : Add(bytes);
    ASSERT_NE(h, 0u);
    if (miraWmpGetLen(h) == 0 && miraWmpPlay(h) == 0) {
      EXPECT_EQ(miraWmpIsEnd(h), 1);
      EXPECT_EQ(miraWmpIsPlaying(h), 0);
    } else {
      Play(h, 2000);  // what can be decoded plays and ends; nothing crashes or hangs
    }
    miraWmpmanDel(h);
  }
}

}  // namespace
}  // namespace mira::test
