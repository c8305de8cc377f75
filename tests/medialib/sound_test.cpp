// Sounds on the device, heard through the offline WAV sink: buffer sizes and lengths, levels and
// pans in numbers, sample-exact loops, ends, positions, and damaged streams.
#include <gtest/gtest.h>

#include <cmath>

#include "medialib/library_fixture.h"

namespace mira::test {
namespace {

constexpr uint32_t kRate = 44100;

// Ogg files are encoded once for all tests.
const std::string& ToneOgg(int seconds) {
  // Encoding is slow, so the files stay in a static map; references into a std::map stay valid as
  // it grows.
  static std::map<int, std::string> files;
  std::string& file = files[seconds];
  if (file.empty()) file = MakeOgg(Tone(kRate * seconds, 2, kRate, 440), 2, kRate);
  return file;
}

// Sample i of `source` played from `from` (frames), looping when asked, else silence after it.
int16_t Expected(const std::vector<int16_t>& source, size_t i, size_t from, bool loop) {
  // The source is interleaved stereo, so a start in frames counts twice in samples. With 100
  // samples, from 10 and i 85, at is 105: that gives sample 5 when looping and silence otherwise.
  // A loop returns to the source's start, not to from.
  size_t at = from * 2 + i;
  if (at >= source.size()) {
    if (!loop) return 0;
    at %= source.size();
  }
  return source[at];
}

// The first sample where `out` differs from `source` played that way, or -1.
int64_t FirstDifference(const std::vector<int16_t>& out, const std::vector<int16_t>& source, size_t from, bool loop) {
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] != Expected(source, i, from, loop)) return int64_t(i);
  }
  return -1;
}

using Sounds = LibraryTest;

TEST_F(Sounds, BufferSizesAndLengths) {
  struct Case {
    const char* name;
    std::string file;
    bool ogg;
    int32_t buffer, length;
  };
  auto wav = [](uint16_t channels, uint16_t bits, uint32_t rate, uint32_t frames) {
    WavLayout layout{.channels = channels, .rate = rate, .bits = bits};
    return MakeWav(layout, std::string(size_t(frames) * channels * bits / 8, '\x80'));
  };
  // One second of 44.1 kHz stereo is 176400 bytes. Here sounds up to 2.5 s get a buffer of their
  // whole size, while 5 s and 10 s get three seconds' worth, such as 3 × 22050 for 16-bit mono at
  // 11.025 kHz.
  Case cases[] = {
      {"1 s Ogg: one buffer of its own size", ToneOgg(1), true, 176400, 1000},
      {"10 s Ogg: a three-second ring", ToneOgg(10), true, 3 * 176400, 10000},
      {"8-bit mono 22.05 kHz, 2 s", wav(1, 8, 22050, 44100), false, 44100, 2000},
      {"16-bit mono 11.025 kHz, 5 s", wav(1, 16, 11025, 5 * 11025), false, 3 * 22050, 5000},
      {"16-bit stereo 48 kHz, 2.5 s", wav(2, 16, 48000, 120000), false, 480000, 2500},
  };
  for (const Case& c : cases) {
    uint32_t h = AddSound(c.file, c.ogg);
    EXPECT_EQ(miraOggGetBuffSize(h), c.buffer) << c.name;
    EXPECT_EQ(miraOggGetLen(h), c.length) << c.name;
    miraOggmanDel(h);
  }
}

TEST_F(Sounds, LevelsAndPansInDecibels) {
  // Volumes and pans are in hundredths of a decibel: -600 is 10^(-6/20) ≈ 0.501, -2000 is 0.1 and
  // -10000 is silence. A negative pan lowers the right side and a positive one the left. So -1000
  // with pan 500 lowers both sides by 10 dB and the left by 5 dB more.
  struct Case {
    int32_t volume, pan;
    double left, right;  // amplitude factors
  } cases[] = {
      {0, 0, 1, 1},           {-600, 0, 0.501187, 0.501187}, {-2000, 0, 0.1, 0.1},
      {-10000, 0, 0, 0},      {0, -2000, 1, 0.1},            {0, 10000, 0, 1},
      {-1000, 500, 0.316228 * 0.562341, 0.316228},           {0, -10000, 1, 0},
  };
  const std::vector<int16_t> source = Ramp(kRate, 2);
  for (const Case& c : cases) {
    uint32_t h = AddWav(source);
    miraOggSetVol(h, c.volume);
    miraOggSetPan(h, c.pan);
    EXPECT_EQ(miraOggGetVol(h), c.volume);
    EXPECT_EQ(miraOggGetPan(h), c.pan);
    ASSERT_EQ(miraOggPlay(h), 1);
    std::vector<int16_t> out = Render(4);
    int worst = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      // Odd indices are the right channel; rounding may leave a difference of one.
      double want = source[i] * (i % 2 ? c.right : c.left);
      worst = std::max(worst, int(std::lround(std::fabs(out[i] - want))));
    }
    EXPECT_LE(worst, 1) << "volume " << c.volume << " pan " << c.pan;
    miraOggmanDel(h);
  }
}

TEST_F(Sounds, LoopsAreSampleExactOverSeveralLoops) {
  struct Case {
    const char* name;
    std::vector<int16_t> source;
    bool ogg;
    int passes;
  };
  std::vector<int16_t> short_ramp = Ramp(13230, 2);  // 0.3 s: in one buffer
  std::vector<int16_t> long_ramp = Ramp(154350, 2);  // 3.5 s: through the ring
  // A pass is 50 ms, so 30 passes play the 0.3 s WAV five times, 160 passes cover 8 s of the 3.5 s
  // WAV and 180 passes cover 9 s of the 4 s Ogg. Each is more than two loops.
  Case cases[] = {
      {"fully buffered WAV", short_ramp, false, 30},
      {"streamed WAV", long_ramp, false, 160},
      {"streamed Ogg", DecodeOgg(ToneOgg(4)), true, 180},
  };
  for (const Case& c : cases) {
    uint32_t h = c.ogg ? AddSound(ToneOgg(4), true) : AddWav(c.source);
    miraOggSetAutoRepeat(h, 1);
    ASSERT_EQ(miraOggPlay(h), 1) << c.name;
    std::vector<int16_t> out;
    for (int i = 0; i < c.passes; ++i) {
      std::vector<int16_t> part = Render(1);
      out.insert(out.end(), part.begin(), part.end());
      ASSERT_EQ(miraOggIsEnd(h), 0) << c.name << ": a looping sound never ends";
    }
    ASSERT_GT(out.size(), 2 * c.source.size()) << c.name;
    // The Ogg case is compared with vorbisfile's own decode, so its loop seam must be exact to the
    // sample.
    EXPECT_EQ(FirstDifference(out, c.source, 0, true), -1) << c.name;
    miraOggmanDel(h);
  }
}

TEST_F(Sounds, AOneShotEndsWithItsSound) {
  struct Case {
    const char* name;
    uint32_t frames;
  } cases[] = {{"fully buffered", 22050}, {"streamed", 4 * kRate}};
  for (const Case& c : cases) {
    std::vector<int16_t> source = Ramp(c.frames, 2);
    uint32_t h = AddWav(source);
    ASSERT_EQ(miraOggPlay(h), 1);
    // 0.5 s gives 10 audible passes and 4 s gives 80. Rendering all but the last must leave the
    // sound unfinished.
    const int audible_passes = int(c.frames / kPassFrames);
    std::vector<int16_t> out = Render(audible_passes - 1);
    EXPECT_EQ(miraOggIsEnd(h), 0) << c.name << ": still sounding";
    int passes = audible_passes - 1;
    // Renders one pass at a time until the end is reported, giving up 20 passes beyond the audible
    // end.
    for (; miraOggIsEnd(h) == 0 && passes < audible_passes + 20; ++passes) {
      std::vector<int16_t> part = Render(1);
      out.insert(out.end(), part.begin(), part.end());
    }
    // At most two passes (100 ms) after the audible end; silence after it.
    EXPECT_LE(passes, audible_passes + 2) << c.name;
    EXPECT_EQ(miraOggIsPlaying(h), 0);
    // Output past the end must be zeros, since Expected gives silence there when not looping.
    EXPECT_EQ(FirstDifference(out, source, 0, false), -1) << c.name;
    miraOggmanDel(h);
  }
}

TEST_F(Sounds, NotAtItsEndBeforeItsFirstPlay) {
  uint32_t h = AddWav(Ramp(4410, 2));
  EXPECT_EQ(miraOggIsEnd(h), 0);
  miraOggPause(h);  // a sound made paused
  Render(4);
  EXPECT_EQ(miraOggIsEnd(h), 0);
  EXPECT_EQ(miraOggIsPlaying(h), 0);
  ASSERT_EQ(miraOggPlay(h), 1);
  Render(4);
  // 4410 frames last 0.1 s, two passes, so four passes after Play reach the end.
  EXPECT_EQ(miraOggIsEnd(h), 1);
}

TEST_F(Sounds, PositionsOfAStreamedSound) {
  std::vector<int16_t> source = Ramp(10 * kRate, 2);
  uint32_t h = AddWav(source);
  EXPECT_EQ(miraOggGetPosition(h), 0);
  miraOggSetPosition(h, 2000);  // before Play: where Play starts
  ASSERT_EQ(miraOggPlay(h), 1);
  std::vector<int16_t> out = Render(20);
  EXPECT_EQ(FirstDifference(out, source, 2 * kRate, false), -1);
  // One slice of the ring is 30 ms.
  EXPECT_GE(miraOggGetPosition(h), 3000 - 31);
  EXPECT_LE(miraOggGetPosition(h), 3000);

  miraOggSetPosition(h, -5);  // as 0
  out = Render(10);
  EXPECT_EQ(FirstDifference(out, source, 0, false), -1);

  miraOggPause(h);
  EXPECT_EQ(miraOggIsPaused(h), 1);
  out = Render(2);
  EXPECT_EQ(std::count(out.begin(), out.end(), 0), int64_t(out.size()));
  miraOggPlay(h);
  out = Render(2);
  // Resumes after the 10 passes rendered since the rewind.
  EXPECT_EQ(FirstDifference(out, source, 10 * kPassFrames, false), -1) << "on from where it paused";

  miraOggSetPosition(h, 999999);  // beyond the end: the last frame
  EXPECT_LE(miraOggGetPosition(h), miraOggGetLen(h) - 1);
  Render(3);
  EXPECT_EQ(miraOggIsEnd(h), 1);
}

TEST_F(Sounds, PositionsOfAFullyBufferedSound) {
  std::vector<int16_t> source = Ramp(kRate, 2);
  uint32_t h = AddWav(source);
  miraOggSetPosition(h, 250);
  ASSERT_EQ(miraOggPlay(h), 1);
  std::vector<int16_t> out = Render(2);
  // 250 ms is frame 11025. Unlike the streamed sound, this position is exact: 350 after two
  // passes.
  EXPECT_EQ(FirstDifference(out, source, 11025, false), -1);
  EXPECT_EQ(miraOggGetPosition(h), 350);
  miraOggPause(h);
  Render(2);
  miraOggPlay(h);
  out = Render(2);
  EXPECT_EQ(FirstDifference(out, source, 11025 + 2 * kPassFrames, false), -1) << "on from where it paused";
  miraOggSetPosition(h, 100);
  out = Render(1);
  // A new position while playing applies at once: 100 ms is frame 4410.
  EXPECT_EQ(FirstDifference(out, source, 4410, false), -1);
}

TEST_F(Sounds, ChangingTheLoopOfAShortSoundStopsIt) {
  uint32_t h = AddWav(Ramp(kRate, 2));
  ASSERT_EQ(miraOggPlay(h), 1);
  Render(2);
  miraOggSetAutoRepeat(h, 1);
  EXPECT_EQ(miraOggIsEnd(h), 0);
  Render(1);
  EXPECT_EQ(miraOggIsEnd(h), 1);
  ASSERT_EQ(miraOggPlay(h), 1);  // and the next start loops
  // 30 passes (1.5 s) outlast the 1 s sound, so not being at the end means it looped.
  Render(30);
  EXPECT_EQ(miraOggIsEnd(h), 0);
}

TEST_F(Sounds, DamagedStreamsEndWhereTheirDataEnds) {
  struct Case {
    const char* name;
    std::string file;
    bool ogg;
    int64_t readable;  // -1: all
    int data_ms;       // where the sound really ends
  };
  std::vector<int16_t> six = Ramp(6 * kRate, 2);
  WavLayout overstated;
  overstated.data_size = 10 * 4 * kRate;  // says 10 s, holds 1 s
  std::string ogg = ToneOgg(10);
  const size_t half = ogg.size() / 2;
  // This is the length, in ms, of what the first half of the file decodes to.
  const int ogg_ms = int(DecodeOgg(ogg.substr(0, half)).size() / 2 * 1000 / kRate);
  // The second case's readable limit is the 44-byte header plus 2 s of 4-byte frames.
  Case cases[] = {
      {"WAV data size past the file's end", MakeWav(overstated, PcmBytes(Ramp(kRate, 2))), false, -1, 1000},
      {"WAV whose medium fails after 2 s", MakeWav({}, PcmBytes(six)), false, 44 + 2 * 4 * kRate, 2000},
      {"Ogg whose medium fails half way", ogg, true, int64_t(half), ogg_ms},
  };
  for (const Case& c : cases) {
    MemoryStream* stream = Stream(c.file);
    // The limit is set before the sound is added, so every read the library makes sees it.
    stream->readable = c.readable;
    uint32_t h = miraOggmanAdd(stream, c.ogg);
    ASSERT_EQ(miraOggPlay(h), 1) << c.name;
    int passes = 0;
    while (miraOggIsEnd(h) == 0 && passes < 400) {
      Render(1);
      ++passes;
    }
    // At 50 ms a pass, the end must come within 300 ms of where the data ends. The 400-pass cap
    // (20 s) turns a sound that never ends into a failure rather than a hang.
    EXPECT_LE(passes * 50, c.data_ms + 300) << c.name << ": ends instead of playing silence for ever";
    EXPECT_GE(passes * 50, c.data_ms - 300) << c.name;
    miraOggmanDel(h);
  }
}

// The whole output of a scene, rendered on a fresh library and mixer.
std::string RenderScene(const TempDir& dir, const std::string& name) {
  // The rendered clock moves only as the sink renders, so the output does not depend on timing.
  platform::AudioMixer mixer(platform::AudioMixer::Clock::kRendered);
  std::string why;
  auto sink = platform::WavFileSink::Create(mixer, dir / name, why);
  void* device = const_cast<MiraMixerApi*>(mixer.Api());
  // miraFinal runs while music and effect are still in scope.
  miraInit(nullptr, nullptr, nullptr, &device, StreamSize, StreamRead, StreamPosition, StreamSeek, nullptr, nullptr, 0);
  MemoryStream music{ToneOgg(4)}, effect{MakeWav({}, PcmBytes(Ramp(30000, 2)))};
  uint32_t a = miraOggmanAdd(&music, 1), b = miraOggmanAdd(&effect, 0);
  miraOggSetAutoRepeat(a, 1);
  miraOggSetVol(a, -300);
  miraOggSetPan(b, 2500);
  miraOggPlay(a);
  miraOggPlay(b);
  // 120 blocks of 2205 frames make 6 s, with the library updated after each block.
  for (int i = 0; i < 120; ++i) {
    sink->Render(2205);
    miraOggmanUpdate();
  }
  miraFinal();
  sink->Close();
  return dir.Read(name);
}

TEST(SoundOutput, IsTheSameByteForByteOnEveryRun) {
  TempDir dir;
  std::string first = RenderScene(dir, "first.wav");
  // A 44-byte header plus 4 bytes for each of the 120 × 2205 frames.
  EXPECT_EQ(first.size(), 44u + 120 * 2205 * 4);
  EXPECT_EQ(first, RenderScene(dir, "second.wav"));
}

}  // namespace
}  // namespace mira::test
