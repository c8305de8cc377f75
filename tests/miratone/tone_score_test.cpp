// The score renderer of the demo's music: what a score says, how long and where its sound is,
// the files it writes, and the scores it refuses.
#include "tone_score.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "sound_writer.h"

namespace mira::tone {
namespace {

// "# tune" is skipped. A note with no length is one beat (C#4), and "r" is a rest with 0 Hz; 1/2
// reads as 0.5 beats.
TEST(ToneScore, ReadsPartsNotesAndSettings) {
  const TScore s = ParseScore("# tune\ntempo 60\npart bell\nvolume 0.5\npan -1\nA4:2 r:1/2\nC#4 Bb3:0.25\n");
  EXPECT_EQ(s.tempo, 60);
  ASSERT_EQ(s.parts.size(), 1u);
  const TPart& p = s.parts[0];
  EXPECT_EQ(p.wave, TWave::kBell);
  EXPECT_EQ(p.volume, 0.5);
  EXPECT_EQ(p.pan, -1);
  ASSERT_EQ(p.notes.size(), 4u);
  EXPECT_DOUBLE_EQ(p.notes[0].hz, 440);
  EXPECT_EQ(p.notes[0].beats, 2);
  EXPECT_EQ(p.notes[1].hz, 0);
  EXPECT_EQ(p.notes[1].beats, 0.5);
  EXPECT_NEAR(p.notes[2].hz, 277.18, 0.01);
  EXPECT_EQ(p.notes[2].beats, 1);
  EXPECT_NEAR(p.notes[3].hz, 233.08, 0.01);
}

TEST(ToneScore, RefusesWhatItCannotRead) {
  // Each bad input fails in a different way, such as an empty score, a note before any part, an
  // unknown wave, a setting before a part, octave 9, a length of 0, 65 or 1/0, and volume 2. The
  // last case is refused even though each 64-beat length alone is accepted.
  for (const char* bad : {"", "A4", "tempo 10\npart sine", "part organ", "volume 0.5\npart sine", "part sine\nH4",
                          "part sine\nA9", "part sine\nA4:0", "part sine\nA4:65", "part sine\nA4:1/0", "part sine\nA4:x",
                          "part sine\nvolume 2", "part sine\npan", "tempo 20\npart sine\nA4:64 A4:64 A4:64 A4:64"}) {
    EXPECT_THROW(ParseScore(bad), EToneError) << bad;
  }
}

TEST(ToneScore, RendersEachPartWhereItsNotesAre) {
  // Two beats at 120 per minute: a left-panned note for the first second, a rest in the second.
  const std::vector<int16_t> out = Render(ParseScore("tempo 120\npart sine\nvolume 1\npan -1\nA4:2 r:2\n"));
  // Four beats at 120 per minute last 2 seconds; samples are interleaved left, right, so there are
  // 2 * kRate frames of 2 samples.
  ASSERT_EQ(out.size(), size_t(2 * kRate) * 2);
  double left = 0;
  for (size_t i = 0; i < kRate; ++i) {
    left = std::max(left, std::fabs(double(out[2 * i])));
    // A pan of -1 leaves the right channel (odd indices) silent throughout.
    ASSERT_EQ(out[2 * i + 1], 0) << i;
  }
  EXPECT_GT(left, 20000);
  EXPECT_EQ(out[0], 0);          // every note rises from silence ...
  EXPECT_NEAR(out[2 * (kRate - 1)], 0, 2);  // ... and falls back to it, so a loop has no click
  // The second second is the 2-beat rest, so the left channel is silent too.
  for (size_t i = kRate; i < 2 * kRate; ++i) ASSERT_EQ(out[2 * i], 0) << i;
}

// The source is a pair of the encoded string and a read position. Seeking adds offset to the
// start, the position or the end, and returns -1 without moving for anything before 0 or past the
// end.
int SeekTo(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<std::pair<const std::string*, size_t>*>(source);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(s->second) : int64_t(s->first->size());
  if (base + offset < 0 || base + offset > int64_t(s->first->size())) return -1;
  s->second = size_t(base + offset);
  return 0;
}
long Tell(void* source) { return long(static_cast<std::pair<const std::string*, size_t>*>(source)->second); }

// Copies no more than remains, moves the position, and returns whole items read. At the end it
// copies 0 bytes, and a size of 0 returns 0 rather than dividing.
size_t ReadCount(void* ptr, size_t size, size_t n, void* source) {
  auto* s = static_cast<std::pair<const std::string*, size_t>*>(source);
  const size_t bytes = std::min(size * n, s->first->size() - s->second);
  std::memcpy(ptr, s->first->data() + s->second, bytes);
  s->second += bytes;
  return size ? bytes / size : 0;
}

TEST(ToneScore, WritesFilesThatDecodeToTheSameLength) {
  const std::vector<int16_t> samples = Render(ParseScore("tempo 60\npart triangle\nC4:1 E4:1/2\n"));
  const std::string wav = EncodeWav(samples);
  // The WAV holds a 44-byte header followed by the samples byte for byte, 2 bytes each.
  ASSERT_EQ(wav.size(), 44 + samples.size() * 2);
  EXPECT_EQ(wav.compare(0, 4, "RIFF"), 0);
  EXPECT_EQ(std::memcmp(wav.data() + 44, samples.data(), samples.size() * 2), 0);

  const std::string ogg = EncodeOgg(samples);
  std::pair<const std::string*, size_t> source{&ogg, 0};
  OggVorbis_File vf;
  // No close callback is given, because the test owns the string.
  ov_callbacks callbacks{ReadCount, SeekTo, nullptr, Tell};
  ASSERT_EQ(ov_open_callbacks(&source, &vf, nullptr, 0, callbacks), 0);
  EXPECT_EQ(ov_info(&vf, -1)->channels, 2);
  EXPECT_EQ(ov_info(&vf, -1)->rate, long(kRate));
  // ov_pcm_total counts frames per channel; 1.5 beats at 60 per minute must come back as
  // samples.size() / 2 frames.
  EXPECT_EQ(ov_pcm_total(&vf, -1), ogg_int64_t(samples.size() / 2));
  ov_clear(&vf);
}

}  // namespace
}  // namespace mira::tone
