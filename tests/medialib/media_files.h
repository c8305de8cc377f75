// Video and Windows Media files made by the tests with FFmpeg's own encoders (never downloaded),
// and FFmpeg's own decode of them for comparison: pictures as packed 24-bit rows, top-down, blue
// first; samples as interleaved 16-bit PCM.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mira::test {

struct ClipShape {
  std::string format;       // FFmpeg muxer: "mpeg", "avi", "asf", "mov"
  std::string video_codec;  // encoder name, empty: no picture
  std::string audio_codec;  // encoder name, empty: no sound
  int width = 64, height = 48;
  int frames = 10;
  int fps = 25;
  int audio_ms = 0;  // 0: as long as the picture
  int rate = 44100;
  int channels = 2;
};

// The file's bytes; empty when FFmpeg could not make it.
std::string MakeMedia(const ClipShape& shape);

struct RefFrame {
  int64_t pts_ms;
  std::vector<uint8_t> bgr;  // width × 3 bytes a row, top-down
};
struct RefDecode {
  int width = 0, height = 0;
  std::vector<RefFrame> frames;
  std::vector<int16_t> samples;  // at the stream's rate, mono or stereo as the file
  int channels = 0;
};
// FFmpeg's decode of a whole file in memory.
RefDecode DecodeMedia(const std::string& bytes);

// The picture in the source's plane of frame `index` (what MakeMedia encodes): distinct per frame.
uint8_t PatternLuma(int x, int y, int index);

}  // namespace mira::test
