// The mixer's voices in formats other than its own, their ends and loops, saturation, and voice
// numbers that stay dead after the voice is gone.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/audio/audio_mixer.h"

namespace mira::platform {
namespace {

// Bytes per frame are channels × bits / 8, and the byte rate is the sample rate times that, so
// Format(2, 16, 44100) gives a block of 4 and 176400 bytes a second.
MiraPcmFormat Format(uint16_t channels, uint16_t bits, uint32_t rate) {
  uint16_t block = uint16_t(channels * bits / 8);
  return {1, channels, rate, rate * block, block, bits};
}

// The mixer always writes interleaved stereo 16-bit samples, so the buffer holds two samples per
// frame whatever formats its voices use.
std::vector<int16_t> Mix(AudioMixer& mixer, uint32_t frames) {
  std::vector<int16_t> out(size_t(frames) * 2);
  mixer.Mix(out.data(), frames);
  return out;
}

TEST(AudioMixer, ConvertsOtherFormatsToItsOwn) {
  struct Case {
    const char* name;
    MiraPcmFormat format;
    std::vector<uint8_t> data;
    std::vector<int16_t> want;  // the first output frames, interleaved
  } cases[] = {
      {"8-bit mono, same rate: centred and on both sides", Format(1, 8, 44100), {0x80, 0xff, 0x00},
       {0, 0, 127 * 256, 127 * 256, -128 * 256, -128 * 256}},
      {"16-bit mono 22.05 kHz: every other frame halfway", Format(1, 16, 22050), {0x00, 0x10, 0x00, 0x20},
       {0x1000, 0x1000, 0x1800, 0x1800, 0x2000, 0x2000}},
      {"8-bit stereo", Format(2, 8, 44100), {0x90, 0x70}, {16 * 256, -16 * 256}},
  };
  // Traces: 8-bit input is unsigned, so 0x80, 0xff and 0x00 become 0, 127 and -128 before scaling
  // by 256; mono is copied to both sides; at 22050 Hz each source frame spans two output frames
  // and the one between is interpolated, so 0x1000 and 0x2000 give 0x1800.
  for (const Case& c : cases) {
    AudioMixer mixer;
    // The ring is exactly as long as the data; a result of 0 means the format was refused.
    uint32_t v = mixer.CreateVoice(c.format, uint32_t(c.data.size()));
    ASSERT_NE(v, 0u) << c.name;
    mixer.Write(v, 0, c.data.data(), uint32_t(c.data.size()));
    mixer.Play(v, false);
    // Only as many frames as the expected list covers are mixed, half its interleaved length.
    std::vector<int16_t> out = Mix(mixer, uint32_t(c.want.size() / 2));
    EXPECT_EQ(out, c.want) << c.name;
  }
}

TEST(AudioMixer, OneShotVoicesStopAtTheirEndAndLoopsWrap) {
  AudioMixer mixer;
  const int16_t samples[] = {100, -100, 200, -200};
  for (bool loop : {false, true}) {
    // 8 bytes hold two 16-bit stereo frames.
    uint32_t v = mixer.CreateVoice(Format(2, 16, 44100), 8);
    mixer.Write(v, 0, samples, 8);
    mixer.Play(v, loop);
    // Five frames run past the two-frame ring: a one-shot voice gives silence after it, a loop
    // repeats frames 1, 2, 1, 2, 1.
    std::vector<int16_t> out = Mix(mixer, 5);
    std::vector<int16_t> want = loop ? std::vector<int16_t>{100, -100, 200, -200, 100, -100, 200, -200, 100, -100}
                                     : std::vector<int16_t>{100, -100, 200, -200, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(out, want);
    EXPECT_EQ(mixer.Status(v), loop ? MIRA_VOICE_PLAYING | MIRA_VOICE_LOOPING : 0);
    // After five frames a loop sits one frame (4 bytes) into its ring; a finished one-shot voice
    // reads 0.
    EXPECT_EQ(mixer.Position(v), loop ? 4u : 0u);
    // Destroying the voice keeps it out of the next pass's mix.
    mixer.DestroyVoice(v);
  }
}

TEST(AudioMixer, SumsSaturate) {
  AudioMixer mixer;
  const int16_t loud[] = {30000, -30000};
  for (int i = 0; i < 2; ++i) {
    uint32_t v = mixer.CreateVoice(Format(2, 16, 44100), 4);
    mixer.Write(v, 0, loud, 4);
    mixer.Play(v, true);
  }
  // Both looping voices add 30000 + 30000 = 60000 and -60000, which clamp to the 16-bit limits.
  EXPECT_EQ(Mix(mixer, 1), (std::vector<int16_t>{32767, -32768}));
}

TEST(AudioMixer, RefusesWhatItCannotPlayAndForgetsDestroyedVoices) {
  AudioMixer mixer;
  EXPECT_EQ(mixer.CreateVoice(Format(3, 16, 44100), 12), 0u);
  EXPECT_EQ(mixer.CreateVoice(Format(2, 24, 44100), 12), 0u);
  EXPECT_EQ(mixer.CreateVoice(Format(2, 16, 999), 8), 0u);
  // 6 bytes is one and a half 4-byte frames.
  EXPECT_EQ(mixer.CreateVoice(Format(2, 16, 44100), 6), 0u) << "not whole frames";
  EXPECT_EQ(mixer.CreateVoice(Format(2, 16, 44100), 0), 0u);
  uint32_t v = mixer.CreateVoice(Format(2, 16, 44100), 8);
  // An offset equal to the ring's 8 bytes is already past its end.
  EXPECT_FALSE(mixer.Write(v, 8, "abcd", 4)) << "offset past the ring";
  EXPECT_FALSE(mixer.Write(v, 0, "abcdefghij", 10)) << "more than the ring";
  mixer.DestroyVoice(v);
  uint32_t again = mixer.CreateVoice(Format(2, 16, 44100), 8);
  // A destroyed voice's number is not handed out again, so it stays unknown: Status gives -1 and
  // Play fails.
  EXPECT_NE(again, v);
  EXPECT_EQ(mixer.Status(v), -1);
  EXPECT_FALSE(mixer.Play(v, true));
  EXPECT_EQ(mixer.Status(again), 0);
}

}  // namespace
}  // namespace mira::platform
