// Opens arbitrary bytes as a RIFF WAVE sound through the stream callbacks, then reads all of its
// samples, moves about in them and checks that what it reports holds together.
#include <cstdlib>
#include <string>

#include "medialib/sound_files.h"
#include "medialib/wave_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mira::test::MemoryStream stream{std::string(reinterpret_cast<const char*>(data), size)};
  mira::medialib::CWaveSource wav;
  if (!wav.Open(&stream, mira::test::MemoryStreamCallbacks())) return 0;
  const MiraPcmFormat f = wav.GetFormat();
  const int64_t total = wav.Total();
  // Everything opened must be playable and no larger than the file.
  if (f.block_align != f.channels * f.bits_per_sample / 8 || total * f.block_align > int64_t(size)) std::abort();
  uint8_t buffer[4096];
  uint32_t got = 0, read = 0;
  while (wav.Read(buffer, sizeof buffer, got) && got > 0) read += got;
  if (read != total * f.block_align || !wav.IsEof()) std::abort();
  for (int64_t frame : {total / 2, total, int64_t(0), total + 1}) {
    bool moved = wav.Seek(frame);
    if (moved != (frame <= total) || (moved && wav.Tell() != frame)) std::abort();
  }
  return 0;
}
