/*
 * Chooses the decoder for a stream and defines the format limits and the format record that both
 * decoders share.
 */
#include "medialib/pcm_source.h"

#include "medialib/vorbis_source.h"
#include "medialib/wave_source.h"

namespace mira::medialib {

std::unique_ptr<CPcmSource> MakePcmSource(bool is_ogg) {
  if (is_ogg) return std::make_unique<CVorbisSource>();
  return std::make_unique<CWaveSource>();
}

bool PlayablePcm(uint32_t channels, uint32_t bits, uint32_t rate) {
  return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= 1000 && rate <= 192000;
}

MiraPcmFormat PcmFormat(uint32_t channels, uint32_t bits, uint32_t rate) {
  uint16_t block = uint16_t(channels * bits / 8);
  // For stereo 16-bit at 44100 Hz, the block is 4 bytes and the average rate is 176400 bytes per
  // second.
  return {1, uint16_t(channels), rate, rate * block, block, uint16_t(bits)};
}

}  // namespace mira::medialib
