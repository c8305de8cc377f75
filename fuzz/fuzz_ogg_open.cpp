// Opens arbitrary bytes as an Ogg Vorbis sound through the stream callbacks (vorbisfile reading
// the caller's stream), then decodes part of it and moves about in it.
#include <cstdlib>
#include <string>

#include "medialib/sound_files.h"
#include "medialib/vorbis_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mira::test::MemoryStream stream{std::string(reinterpret_cast<const char*>(data), size)};
  mira::medialib::CVorbisSource ogg;
  if (!ogg.Open(&stream, mira::test::MemoryStreamCallbacks())) return 0;
  const MiraPcmFormat f = ogg.GetFormat();
  if (f.bits_per_sample != 16 || f.channels < 1 || f.channels > 2 || ogg.Total() < 0) std::abort();
  static uint8_t buffer[1 << 16];
  uint32_t got = 0;
  // Up to a second or so of sound: enough to reach the decoder's paths without decoding for long.
  for (int i = 0; i < 4 && ogg.Read(buffer, sizeof buffer, got) && got > 0; ++i) {
    if (got % f.block_align) std::abort();
  }
  if (ogg.Seek(ogg.Total() / 2)) ogg.Read(buffer, 4096, got);
  ogg.Seek(0);
  (void)ogg.Tell();
  return 0;
}
