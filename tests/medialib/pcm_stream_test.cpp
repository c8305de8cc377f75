// Decode-only PCM streams: the format record, sizes, lengths, reads and byte positions; and which
// WAVE headers open.
#include <gtest/gtest.h>

#include <cstring>

#include "medialib/library_fixture.h"

namespace mira::test {
namespace {

using PcmStreams = LibraryTest;

// Renames the first "data" to "dat_" so no data chunk can be found. In MakeWav output that is the
// data chunk's identifier. Input without "data" makes find return npos, and replace then throws
// std::out_of_range.
std::string NoData(std::string file) {
  file.replace(file.find("data"), 4, "dat_");
  return file;
}

MiraPcmFormat FormatOf(uint32_t h) {
  MiraPcmFormat f{};
  EXPECT_EQ(miraOggStrGetFormat(h, &f), 1);
  return f;
}

TEST_F(PcmStreams, FormatRecordSizeAndLength) {
  struct Case {
    const char* name;
    std::string file;
    bool ogg;
    MiraPcmFormat format;
    int32_t size, length;
  };
  WavLayout mono8{.channels = 1, .rate = 22050, .bits = 8};
  // MakeWav writes 3 as the align and 44100 × 3 = 132300 bytes per second. The expected record has
  // 4 and 176400, worked out from two 16-bit channels. Ramp(4410, 2) gives 17640 bytes, which is
  // 100 ms.
  WavLayout wrong_align{.block_align = 3};  // the stored block align is not trusted
  // The 8-bit file has 33075 one-byte frames at 22050 Hz, so it lasts 1.5 s. The Ogg file decodes
  // to 16 bits, so its 22050 mono frames become 44100 bytes with 2-byte blocks.
  Case cases[] = {
      {"8-bit mono WAV", MakeWav(mono8, std::string(33075, '\x80')), false, {1, 1, 22050, 22050, 1, 8}, 33075, 1500},
      {"WAV with a wrong block align", MakeWav(wrong_align, PcmBytes(Ramp(4410, 2))), false,
       {1, 2, 44100, 176400, 4, 16}, 17640, 100},
      {"Ogg mono", MakeOgg(Tone(22050, 1, 22050, 300), 1, 22050), true, {1, 1, 22050, 44100, 2, 16}, 44100, 1000},
  };
  for (const Case& c : cases) {
    uint32_t h = miraOggStrmanAdd(Stream(c.file), c.ogg);
    ASSERT_NE(h, 0u) << c.name;
    MiraPcmFormat f = FormatOf(h);
    EXPECT_EQ(std::memcmp(&f, &c.format, sizeof f), 0) << c.name << ": " << f.channels << " " << f.samples_per_sec << " "
                                                       << f.avg_bytes_per_sec << " " << f.block_align;
    EXPECT_EQ(miraOggStrGetSize(h), c.size) << c.name;
    EXPECT_EQ(miraOggStrGetLen(h), c.length) << c.name;
    miraOggStrmanDel(h);
  }
}

TEST_F(PcmStreams, ReadsAndBytePositions) {
  std::string samples = PcmBytes(Ramp(1000, 2));
  // The default layout has two 16-bit channels, so 1000 frames make 4000 bytes.
  uint32_t h = miraOggStrmanAdd(Stream(MakeWav({}, samples)), 0);
  ASSERT_EQ(miraOggStrSetPos(h, 0), 0);
  std::string got(400, '\0');
  EXPECT_EQ(miraOggStrRead(h, got.data(), 400), 400);
  EXPECT_EQ(got, samples.substr(0, 400));
  EXPECT_EQ(miraOggStrGetPos(h), 400);

  struct Case {
    int32_t asked, answer;
  } moves[] = {{3, 0}, {1001, 1000}, {-20, 0}, {INT32_MIN, 0}, {4000, 4000}, {999999, 4000}};
  for (const Case& m : moves) {
    EXPECT_EQ(miraOggStrSetPos(h, m.asked), m.answer) << m.asked;
    EXPECT_EQ(miraOggStrGetPos(h), m.answer) << m.asked;
  }
  EXPECT_EQ(miraOggStrRead(h, got.data(), 400), 0) << "at the end";
  // 3996 is the last frame, so a 400-byte read returns only its 4 bytes.
  miraOggStrSetPos(h, 3996);
  EXPECT_EQ(miraOggStrRead(h, got.data(), 400), 4);
  // A negative count reads nothing, and a null record fails with 0 where FormatOf expects 1.
  EXPECT_EQ(miraOggStrRead(h, got.data(), -1), 0);
  EXPECT_EQ(miraOggStrGetFormat(h, nullptr), 0);
}

TEST_F(PcmStreams, OggReadsGiveWhatVorbisfileDecodes) {
  std::string file = MakeOgg(Tone(30000, 2, 44100, 500), 2, 44100);
  std::vector<int16_t> reference = DecodeOgg(file);
  uint32_t h = miraOggStrmanAdd(Stream(file), 1);
  ASSERT_EQ(miraOggStrGetSize(h), int32_t(reference.size() * 2));
  // Byte 40000 is sample 20000 of the reference. Reading 10000 bytes fills 5000 samples and leaves
  // the position at 50000.
  miraOggStrSetPos(h, 40000);
  std::vector<int16_t> got(5000);
  ASSERT_EQ(miraOggStrRead(h, got.data(), 10000), 10000);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), reference.begin() + 20000));
  EXPECT_EQ(miraOggStrGetPos(h), 50000);
}

TEST_F(PcmStreams, WhichWaveHeadersOpen) {
  std::string samples = PcmBytes(Ramp(100, 2));
  auto with = [&](auto change) {
    WavLayout layout;
    change(layout);
    return MakeWav(layout, samples);
  };
  // These are 5000 empty 8-byte chunks, 40000 bytes in all; the reader must refuse rather than
  // walk them.
  std::string many_chunks;
  for (int i = 0; i < 5000; ++i) many_chunks += Chunk("junk", "");
  // The odd LIST chunk carries a pad byte the reader must step over. An overstated data size is
  // cut to the 400 bytes present, and 399 rounds down to 396, whole frames. Cutting at byte 30
  // stops inside the fmt chunk, which runs from byte 12 to 36.
  struct Case {
    const char* name;
    std::string file;
    int32_t size;  // 0: refused
  } cases[] = {
      {"plain", with([](WavLayout&) {}), 400},
      {"odd-sized LIST chunk before the data", with([](WavLayout& s) { s.before_data = Chunk("LIST", "abc"); }), 400},
      {"data size past the end: clamped", with([](WavLayout& s) { s.data_size = 1 << 30; }), 400},
      {"data size of a partial frame", with([](WavLayout& s) { s.data_size = 399; }), 396},
      {"not PCM", with([](WavLayout& s) { s.format_tag = 3; }), 0},
      {"three channels", with([](WavLayout& s) { s.channels = 3; }), 0},
      {"24 bits", with([](WavLayout& s) { s.bits = 24; }), 0},
      {"no channels", with([](WavLayout& s) { s.channels = 0; }), 0},
      {"500 Hz", with([](WavLayout& s) { s.rate = 500; }), 0},
      {"400 kHz", with([](WavLayout& s) { s.rate = 400000; }), 0},
      {"no data chunk", NoData(with([](WavLayout&) {})), 0},
      {"a chunk too large to step over", with([](WavLayout& s) { s.before_data = "big \xf0\xff\xff\xff"; }), 0},
      {"thousands of chunks before the data", with([&](WavLayout& s) { s.before_data = many_chunks; }), 0},
      {"RIFF size that stops before the data", with([](WavLayout& s) { s.riff_size = 30; }), 0},
      {"cut inside the header", with([](WavLayout&) {}).substr(0, 30), 0},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    uint32_t h = miraOggStrmanAdd(Stream(c.file), 0);
    // Refused files give handle 0; GetSize must still return 0 for it, and Del is called with it
    // too.
    EXPECT_EQ(h != 0, c.size != 0) << c.name;
    EXPECT_EQ(miraOggStrGetSize(h), c.size) << c.name;
    miraOggStrmanDel(h);
  }
}

}  // namespace
}  // namespace mira::test
