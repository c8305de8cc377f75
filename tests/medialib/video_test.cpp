// Videos made with FFmpeg's encoders, played through the exports on the test's rendered mixer, so
// the clock moves only when the test renders: positions, frames and end messages are exact.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>

#include "medialib/av_decoder.h"
#include "medialib/av_input.h"
#include "medialib/library_fixture.h"
#include "medialib/library_state.h"
#include "medialib/media_files.h"

namespace mira::test {
namespace {

struct Clip {
  const char* name;
  ClipShape shape;
};

const Clip kMpg{"clip.mpg", {"mpeg", "mpeg1video", "mp2", 64, 48, 10, 25}};
// 66 × 50: rows of 198 bytes, padded to 200 in the bitmap.
const Clip kAvi{"clip.avi", {"avi", "mpeg4", "", 66, 50, 10, 25}};
const Clip kWmv{"clip.wmv", {"asf", "wmv2", "wmav2", 64, 48, 10, 25}};

const std::string& Bytes(const Clip& clip) {
  static std::map<std::string, std::string> made;
  auto& bytes = made[clip.name];
  if (bytes.empty()) bytes = MakeMedia(clip.shape);
  return bytes;
}

class VideoTest : public LibraryTest {
 protected:
  // Streamed names read from a stream; Windows Media names from a file by path.
  uint32_t Add(const Clip& clip, bool grab = true) {
    std::string name = clip.name;
    if (!medialib::VideoSourceOf(name).from_stream) {
      name = dir_ / clip.name;
      std::ofstream(name, std::ios::binary) << Bytes(clip);
    }
    names_.push_back(name);
    return miraVidmanAdd(names_.back().data(), Stream(Bytes(clip)), grab);
  }
  medialib::CVideo* Video(uint32_t h) { return medialib::State()->video->Find(h); }
  // Renders `ms` of the device clock in 10 ms steps, letting the video's thread catch up between.
  void Advance(uint32_t h, int ms) {
    for (int done = 0; done < ms; done += 10) {
      ASSERT_TRUE(Video(h)->WaitIdle(5000));
      sink_->Render(441);
    }
    ASSERT_TRUE(Video(h)->WaitIdle(5000));
  }
  // The frame shown now equals FFmpeg's frame for `ms` (the last one that starts at or before it).
  void ExpectFrameAt(uint32_t h, const RefDecode& ref, int64_t ms) {
    const RefFrame* want = &ref.frames.front();
    for (const RefFrame& f : ref.frames)
      if (f.pts_ms <= ms) want = &f;
    auto* dc = static_cast<const MiraVideoDC*>(miraVideoGetDC(h));
    ASSERT_NE(dc, nullptr);
    ASSERT_EQ(dc->stride, (ref.width * 3 + 3) & ~3);
    for (int y = 0; y < ref.height; ++y) {
      const uint8_t* row = dc->bits + size_t(ref.height - 1 - y) * size_t(dc->stride);  // bottom-up
      ASSERT_EQ(0, std::memcmp(row, want->bgr.data() + size_t(y) * ref.width * 3, size_t(ref.width) * 3))
          << "row " << y << " at " << ms << " ms (frame " << want->pts_ms << ")";
    }
  }
  int CountPosted(uint32_t message, uint32_t lparam) {
    int n = 0;
    for (const MiraMessage& m : posted_.Take()) n += m.message == message && m.lparam == lparam;
    return n;
  }
  std::deque<std::string> names_;
};

TEST_F(VideoTest, EachContainerOpensWithItsSizeLengthAndBitmapHeader) {
  for (const Clip& clip : {kMpg, kAvi, kWmv}) {
    SCOPED_TRACE(clip.name);
    ASSERT_FALSE(Bytes(clip).empty());
    uint32_t h = Add(clip, false);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(miraVideoGetSourceWidth(h), clip.shape.width);
    EXPECT_EQ(miraVideoGetSourceHeight(h), clip.shape.height);
    EXPECT_NEAR(miraVideoGetLen(h), clip.shape.frames * 1000 / clip.shape.fps, 70);  // the sound may run on a little
    EXPECT_EQ(miraVideoIsEnd(h), 0) << "not at its end before it has started";
    void* info = nullptr;
    void* bits = nullptr;
    ASSERT_EQ(miraVideoGetDIBInfo(h, &info, &bits), 1);
    auto* header = static_cast<const MiraBitmapInfo*>(info);
    EXPECT_EQ(header->size, 40u);
    EXPECT_EQ(header->width, clip.shape.width);
    EXPECT_EQ(header->height, clip.shape.height);
    EXPECT_EQ(header->bit_count, 24);
    EXPECT_EQ(header->size_image, uint32_t((clip.shape.width * 3 + 3) & ~3) * uint32_t(clip.shape.height));
    miraVidmanDel(h);
  }
}

TEST_F(VideoTest, FramesAtGivenTimesAreFfmpegsOwn) {
  for (const Clip& clip : {kMpg, kAvi, kWmv}) {
    SCOPED_TRACE(clip.name);
    RefDecode ref = DecodeMedia(Bytes(clip));
    ASSERT_EQ(ref.frames.size(), size_t(clip.shape.frames));
    uint32_t h = Add(clip);
    // Seeks while paused show the new frame and stay paused, forwards and back.
    for (int64_t ms : {0, 130, 360, 40, 200}) {
      miraVideoSetPosition(h, int32_t(ms));
      ExpectFrameAt(h, ref, ms);
      EXPECT_EQ(miraVideoIsPaused(h), 1);
    }
    miraVidmanDel(h);
  }
}

TEST_F(VideoTest, PlaysByTheDeviceClockShowsTheFrameForNowAndPausesThere) {
  RefDecode ref = DecodeMedia(Bytes(kMpg));
  uint32_t h = Add(kMpg);
  EXPECT_EQ(miraVideoIsPaused(h), 1);
  ASSERT_EQ(miraVideoPlay(h), 1);
  EXPECT_EQ(miraVideoIsPlaying(h), 1);
  Advance(h, 170);
  EXPECT_EQ(miraVideoGetPosition(h), 170);
  ExpectFrameAt(h, ref, 170);
  miraVideoPause(h);
  Advance(h, 100);
  EXPECT_EQ(miraVideoGetPosition(h), 170);
  ExpectFrameAt(h, ref, 170);
  EXPECT_EQ(miraVideoNeedPaint(h), 0) << "no new frame since the last one handed out";
  miraVideoPlay(h);
  Advance(h, 100);
  EXPECT_EQ(miraVideoNeedPaint(h), 1);
  ExpectFrameAt(h, ref, 270);
}

TEST_F(VideoTest, TheEndIsPostedOnceAndEndsPlaying) {
  uint32_t h = Add(kMpg);
  miraVideoPlay(h);
  Advance(h, 300);
  EXPECT_EQ(CountPosted(MIRA_MSG_VIDEO_EVENT, h), 0);
  Advance(h, 300);
  std::vector<MiraMessage> posted = posted_.Take();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].lparam, h);
  EXPECT_EQ(miraVideoIsEnd(h), 0) << "the end is reached when its message is handled";
  miraVidmanProcessEvent(&posted[0]);
  EXPECT_EQ(miraVideoIsEnd(h), 1);
  EXPECT_EQ(miraVideoIsPlaying(h), 0);
  Advance(h, 300);
  EXPECT_EQ(CountPosted(MIRA_MSG_VIDEO_EVENT, h), 0);
  EXPECT_EQ(miraVideoGetPosition(h), miraVideoGetLen(h));
}

TEST_F(VideoTest, WithRepeatTheEndRewindsAndPlayingGoesOn) {
  uint32_t h = Add(kMpg);
  miraVideoSetAutoRepeat(h, 1);
  miraVideoPlay(h);
  Advance(h, 450);
  std::vector<MiraMessage> posted = posted_.Take();
  ASSERT_EQ(posted.size(), 1u);
  miraVidmanProcessEvent(&posted[0]);
  EXPECT_EQ(miraVideoIsEnd(h), 0);
  EXPECT_EQ(miraVideoIsPlaying(h), 1);
  Advance(h, 100);
  EXPECT_EQ(miraVideoGetPosition(h), 100);
  // A stale copy of the message (sent before the rewind) changes nothing.
  miraVidmanProcessEvent(&posted[0]);
  EXPECT_EQ(miraVideoIsPlaying(h), 1);
}

TEST_F(VideoTest, ResumingNearTheEndOfAClipShorterThanTheMarginStartsAtZero) {
  uint32_t h = Add(kMpg);
  miraVideoPlay(h);
  Advance(h, 300);
  miraVidmanSuspend();
  miraVidmanResume();
  EXPECT_EQ(miraVideoGetPosition(h), 0);
  EXPECT_EQ(miraVideoIsPlaying(h), 1);
  Advance(h, 50);
  EXPECT_EQ(miraVideoGetPosition(h), 50);
}

TEST_F(VideoTest, DamagedFilesGiveAVideoThatIsAtItsEnd) {
  std::string mpg = Bytes(kMpg), avi = Bytes(kAvi);
  std::string flipped = avi;
  for (size_t i = 0; i < flipped.size(); i += 7) flipped[i] = char(flipped[i] ^ 0x5A);
  const std::pair<const char*, std::string> cases[] = {
      {"empty.mpg", ""},
      {"noise.avi", std::string(4000, '\x47')},
      {"header.avi", avi.substr(0, 40)},
      {"flipped.avi", flipped},
      {"cut.mpg", mpg.substr(0, 30)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    std::string n = name;
    uint32_t h = miraVidmanAdd(n.data(), Stream(bytes), 1);
    ASSERT_NE(h, 0u);
    miraVideoPlay(h);
    // Damaged data either opens as no media at all or plays what it can and ends; never a crash.
    if (miraVideoGetLen(h) == 0 && miraVideoGetSourceWidth(h) == 0) {
      EXPECT_EQ(miraVideoIsEnd(h), 1);
      EXPECT_EQ(miraVideoGetDC(h), nullptr);
    }
    miraVidmanDel(h);
  }
}

// Inputs that fuzzing once found harmful (the first byte chose the demuxer): an AVI header whose
// duration is near the end of 64 bits (times taken from it overflowed when the decoder was sent to
// its middle), and an MPEG stream whose sound changes its channel layout between frames (the
// converter made for the first one was handed the others).
TEST_F(VideoTest, FilesFoundByFuzzingDecodeSafely) {
  for (auto [file, format, name] : {std::tuple{"huge_duration.bin", "avi", "huge.avi"},
                                    std::tuple{"layout_change.bin", "mpeg", "layout.mpg"}}) {
    SCOPED_TRACE(file);
    std::ifstream in(std::string(MIRA_TEST_DATA) + "/" + file, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_GT(bytes.size(), 1u);
    auto input = std::make_unique<medialib::AvInput>();
    ASSERT_TRUE(input->OpenStream(Stream(bytes.substr(1)), MemoryStreamCallbacks(), format));
    medialib::AvDecoder decoder(std::move(input));
    ASSERT_TRUE(decoder.Open(true, true));
    EXPECT_LE(decoder.DurationMs(), medialib::AvDecoder::kMaxMs);
    auto step = [&decoder] {
      for (int i = 0; i < 64 && decoder.Step([](medialib::VideoFrame&&) {}, [](const uint8_t*, size_t, int64_t) {}); ++i) {
      }
    };
    step();
    decoder.Seek(decoder.DurationMs() / 2);
    step();
    std::string n = name;
    uint32_t h = miraVidmanAdd(n.data(), Stream(bytes.substr(1)), 1);
    miraVideoPlay(h);
    miraVideoSetPosition(h, miraVideoGetLen(h) / 2);
    EXPECT_GE(miraVideoGetPosition(h), 0);
    miraVidmanDel(h);
  }
}

TEST_F(VideoTest, NamesAreReadInACopyAndExtensionsChooseTheSource) {
  std::string name = "CLIP.MPG";
  uint32_t h = miraVidmanAdd(name.data(), Stream(Bytes(kMpg)), 1);
  EXPECT_EQ(name, "CLIP.MPG");
  EXPECT_EQ(miraVideoGetSourceWidth(h), 64);
  struct Case {
    const char* name;
    bool from_stream;
  } cases[] = {{"a.mpg", true}, {"b.avi", true}, {"c.mov", true}, {"d.mpv", true}, {"e.dat", true},
               {".avi", true},  {"clip.mpeg", false}, {"x.wmv", false}, {"pg", false}, {"", false}, {"a.b", false}};
  for (const Case& c : cases) EXPECT_EQ(medialib::VideoSourceOf(c.name).from_stream, c.from_stream) << c.name;
  // A four-letter extension has no stream source: it goes to the Windows Media reader, which fails.
  std::string mpeg = "clip.mpeg";
  uint32_t m = miraVidmanAdd(mpeg.data(), Stream(Bytes(kMpg)), 1);
  EXPECT_EQ(miraVideoIsEnd(m), 1);
  EXPECT_EQ(miraVideoGetLen(m), 0);
}

TEST_F(VideoTest, AllVideosPauseAndRestartTogetherAndFullTablesRefuse) {
  uint32_t a = Add(kMpg), b = Add(kAvi);
  miraVideoPlay(a);
  miraVidmanPause();
  miraVidmanPause();  // twice pauses once
  EXPECT_EQ(miraVideoIsPaused(a), 1);
  miraVidmanRestart();
  EXPECT_EQ(miraVideoIsPaused(a), 0);
  EXPECT_EQ(miraVideoIsPaused(b), 1) << "a video that was not playing stays as it was";
  std::vector<uint32_t> more;
  for (int i = 2; i < 50; ++i) {
    std::string n = "none.xyz";
    more.push_back(miraVidmanAdd(n.data(), nullptr, 1));
    ASSERT_NE(more.back(), 0u);
  }
  std::string n = "none.xyz";
  EXPECT_EQ(miraVidmanAdd(n.data(), nullptr, 1), 0u);
}

}  // namespace
}  // namespace mira::test
