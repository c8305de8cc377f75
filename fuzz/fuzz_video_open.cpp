// Opens arbitrary bytes as a video or Windows Media container through the caller-stream I/O (the
// first byte chooses the demuxer the file name would choose), then decodes a little, seeks to the
// middle and decodes again. Every frame must have the bitmap's size.
#include <cstdlib>
#include <string>

#include "medialib/av_decoder.h"
#include "medialib/sound_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kFormats[] = {"mpeg", "avi", "mov", "asf", "mpegvideo", ""};
  const std::string format = kFormats[data[0] % 6];
  mira::test::MemoryStream stream{std::string(reinterpret_cast<const char*>(data) + 1, size - 1)};
  auto input = std::make_unique<mira::medialib::AvInput>();
  const bool from_memory = data[0] & 0x80;  // Windows Media audio comes as bytes in memory
  bool opened = from_memory ? input->OpenMemory(std::vector<uint8_t>(data + 1, data + size), format)
                            : input->OpenStream(&stream, mira::test::MemoryStreamCallbacks(), format);
  if (!opened) return 0;
  mira::medialib::AvDecoder decoder(std::move(input));
  if (!decoder.Open(true, true)) return 0;
  const size_t frame_bytes = size_t(decoder.Stride()) * size_t(decoder.Height());
  auto frame = [&](mira::medialib::VideoFrame&& f) {
    if (f.bits.size() != frame_bytes) std::abort();
  };
  auto audio = [&](const uint8_t*, size_t bytes, int64_t) {
    if (bytes % decoder.AudioFormat().block_align) std::abort();
  };
  for (int i = 0; i < 64 && decoder.Step(frame, audio); ++i) {
  }
  if (decoder.Seek(decoder.DurationMs() / 2)) {
    for (int i = 0; i < 16 && decoder.Step(frame, audio); ++i) {
    }
  }
  return 0;
}
