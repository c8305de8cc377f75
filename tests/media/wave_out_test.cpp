// The wave-out path's own mixer: the table of source formats it converts, its integer volume
// rule, the saturating mix, looping and ends, and its queue fed by a thread or on demand.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "data/stream.h"
#include "media/ogg_wave_item.h"
#include "media/wave_out.h"
#include "platform/audio/audio_mixer.h"

namespace mira {
namespace {

MiraPcmFormat Format(uint32_t rate, uint16_t bits, uint16_t channels) {
  const uint16_t align = uint16_t(channels * bits / 8);
  return {1, channels, rate, rate * align, align, bits};
}

std::unique_ptr<TMemoryStream> Pcm16(const std::vector<int16_t>& samples) {
  auto s = std::make_unique<TMemoryStream>();
  s->Write(samples.data(), int64_t(samples.size() * 2));
  return s;
}
std::unique_ptr<TMemoryStream> Pcm8(const std::vector<uint8_t>& samples) {
  auto s = std::make_unique<TMemoryStream>();
  s->Write(samples.data(), int64_t(samples.size()));
  return s;
}

struct Fixture : ::testing::Test {
  uint32_t now = 0;
  TWavOut out{100, [this] { return now; }};  // blocks of 4410 frames
  std::vector<std::unique_ptr<TMemoryStream>> streams;
  std::vector<int16_t> block = std::vector<int16_t>(4410 * 2);

  TWavBuffer* Voice(std::unique_ptr<TMemoryStream> s, const MiraPcmFormat& f, bool play = true) {
    TWavBuffer* v = out.AddVoice(f, s.get(), s->GetSize());
    streams.push_back(std::move(s));
    if (play) out.Play(v);
    return v;
  }
  std::vector<int16_t> Head(size_t frames) const { return {block.begin(), block.begin() + 2 * long(frames)}; }
};

using WaveOut = Fixture;

TEST_F(WaveOut, SourceFormatsConvertByTheTable) {
  struct Case {
    const char* what;
    MiraPcmFormat format;
    std::unique_ptr<TMemoryStream> (*source)();
    std::vector<int16_t> head;  // the first output frames, left and right
  };
  const Case cases[] = {
      {"44.1k 16-bit stereo is copied", Format(44100, 16, 2), [] { return Pcm16({100, -200, 300, -400}); }, {100, -200, 300, -400}},
      {"44.1k 16-bit mono to both sides", Format(44100, 16, 1), [] { return Pcm16({100, -200}); }, {100, 100, -200, -200}},
      {"44.1k 8-bit mono centred and widened", Format(44100, 8, 1), [] { return Pcm8({0x80, 0x81, 0x7f}); }, {0, 0, 256, 256, -256, -256}},
      {"44.1k 8-bit stereo", Format(44100, 8, 2), [] { return Pcm8({0x00, 0xff}); }, {-32768, 32512}},
      {"22.05k 16-bit stereo twice each frame", Format(22050, 16, 2), [] { return Pcm16({1, 2, 3, 4}); }, {1, 2, 1, 2, 3, 4, 3, 4}},
      {"22.05k 8-bit mono four samples each", Format(22050, 8, 1), [] { return Pcm8({0x90}); }, {4096, 4096, 4096, 4096}},
      {"other rates add nothing", Format(48000, 16, 2), [] { return Pcm16({1000, 1000}); }, {0, 0}},
  };
  for (const Case& c : cases) {
    TWavBuffer* v = Voice(c.source(), c.format);
    ASSERT_TRUE(out.MixBlock(block.data())) << c.what;
    EXPECT_EQ(Head(c.head.size() / 2), c.head) << c.what;
    // What the source lacks is silence.
    EXPECT_EQ(block[c.head.size()], 0) << c.what;
    out.RemoveVoice(v);
  }
}

TEST(WaveOutVolume, TheItemVolumeBecomesAnIntegerScale) {
  struct {
    int32_t volume, scale;
  } cases[] = {{0, 256}, {100, 256}, {-1, 255}, {-2500, 128}, {-4999, 0}, {-5000, 0}, {-10000, 0}};
  for (auto c : cases) EXPECT_EQ(TOggWaveItem::VoiceVolume(c.volume), c.scale) << c.volume;
}

TEST_F(WaveOut, VolumeScalesBelow255AndTheSumSaturates) {
  TWavBuffer* a = Voice(Pcm16({30000, -30000, 1001, -1001}), Format(44100, 16, 2));
  out.SetVolume(a, 128);
  ASSERT_TRUE(out.MixBlock(block.data()));
  EXPECT_EQ(Head(2), (std::vector<int16_t>{15000, -15000, 500, -500}));  // s * v / 256, towards zero
  out.SetVolume(a, 255);  // 255 and 256 leave the samples as they are
  out.SetReadOffset(a, 0);
  out.Play(a);
  TWavBuffer* b = Voice(Pcm16({30000, -30000}), Format(44100, 16, 2));
  ASSERT_TRUE(out.MixBlock(block.data()));
  EXPECT_EQ(Head(2), (std::vector<int16_t>{32767, -32768, 1001, -1001}));
  out.RemoveVoice(b);
}

TEST_F(WaveOut, LoopingFillsEveryBlockAndAnEndIsHeardBeforeItFinishes) {
  TWavBuffer* loop = Voice(Pcm16({7, 7, 9, 9, 11, 11}), Format(44100, 16, 2));
  out.SetLoop(loop, true);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(out.MixBlock(block.data()));
  EXPECT_EQ(block[2 * 4409], 11);  // frame 13229 of a 3-frame loop is its third
  EXPECT_FALSE(out.Finished(loop));
  out.RemoveVoice(loop);

  // 250 ms: two whole blocks and half of one.
  TWavBuffer* once = Voice(Pcm16(std::vector<int16_t>(2 * 441 * 25, 5)), Format(44100, 16, 2));
  now = 1000;
  ASSERT_TRUE(out.MixBlock(block.data()));
  // Its position follows the listener, one delay behind the read offset.
  EXPECT_EQ(out.PositionBytes(once), 0);
  now = 1020;
  EXPECT_EQ(out.PositionBytes(once), 4 * 441 * 2);
  now = 1100;
  ASSERT_TRUE(out.MixBlock(block.data()));
  now = 1200;
  ASSERT_TRUE(out.MixBlock(block.data()));
  EXPECT_EQ(block[2 * 2204], 5);
  EXPECT_EQ(block[2 * 2205], 0);
  EXPECT_FALSE(out.MixBlock(block.data()));  // nothing left to play
  // The end is heard two delays (and a little) after the last mix.
  now = 1410;
  EXPECT_FALSE(out.Finished(once));
  now = 1411;
  EXPECT_TRUE(out.Finished(once));
  EXPECT_EQ(out.PositionBytes(once), 4 * 441 * 25);
}

TEST_F(WaveOut, RenderedOnDemandTheMixIsTheBlocksInOrder) {
  platform::AudioMixer mixer(platform::AudioMixer::Clock::kRendered);
  std::vector<int16_t> ramp(2 * 9000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i % 30000);
  Voice(Pcm16(ramp), Format(44100, 16, 2));
  out.Open(&mixer, false);
  std::vector<int16_t> heard;
  for (uint32_t n : {1000u, 7u, 4000u, 1024u, 3000u}) {
    std::vector<int16_t> part(2 * n);
    mixer.Mix(part.data(), n);
    heard.insert(heard.end(), part.begin(), part.end());
  }
  ASSERT_EQ(heard.size(), 2u * 9031);
  EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), heard.begin()));
  EXPECT_TRUE(std::all_of(heard.begin() + long(ramp.size()), heard.end(), [](int16_t s) { return s == 0; }));
  out.Close();
}

TEST_F(WaveOut, TheFeederThreadKeepsTheMixFed) {
  // Run under ThreadSanitizer too: the feeder, the pulling thread and the main thread's voice
  // operations share only what their locks guard.
  platform::AudioMixer mixer(platform::AudioMixer::Clock::kWall);
  TWavBuffer* v = Voice(Pcm16({1234, 1234}), Format(44100, 16, 2));
  out.SetLoop(v, true);
  out.Open(&mixer, true);
  std::atomic<bool> heard{false};
  std::thread pull([&] {
    std::vector<int16_t> part(2 * 441);
    for (int i = 0; i < 400 && !heard; ++i) {
      mixer.Mix(part.data(), 441);
      heard = heard || part[0] == 1234;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  for (int i = 0; i < 50; ++i) {
    out.SetVolume(v, 256 - i % 2);
    (void)out.PositionBytes(v);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  pull.join();
  out.Close();
  EXPECT_TRUE(heard);
}

}  // namespace
}  // namespace mira
