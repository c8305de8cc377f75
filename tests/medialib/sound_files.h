// Sound files made by the tests themselves: RIFF WAVE written byte by byte (independently of the
// library's reader), Ogg Vorbis encoded with libvorbisenc, a reference decode with vorbisfile, and
// an in-memory caller stream with the four stream callbacks.
#pragma once
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <string>
#include <vector>

#include "medialib/stream_callbacks.h"

namespace mira::test {

struct WavLayout {
  uint16_t format_tag = 1;
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  int block_align = -1;         // -1: the right one
  std::string before_data = {};  // whole chunks placed between "fmt " and "data"
  int64_t data_size = -1;       // -1: the size of the samples given
  uint32_t riff_size = 0;       // 0: the right one
};

std::string MakeWav(const WavLayout& layout, const std::string& samples);
// 16-bit samples as little-endian bytes.
std::string PcmBytes(const std::vector<int16_t>& samples);
// A chunk: identifier, 32-bit size, body, pad byte when the size is odd.
std::string Chunk(const char id[4], const std::string& body);

// Interleaved 16-bit frames where every sample differs from its neighbours: frame f, channel c.
std::vector<int16_t> Ramp(uint32_t frames, uint32_t channels);
// A tone of some loudness (for the encoder, which needs signal to keep).
std::vector<int16_t> Tone(uint32_t frames, uint32_t channels, uint32_t rate, double hz);

std::string MakeOgg(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate);
// Every sample of an Ogg file as vorbisfile's ov_read gives it.
std::vector<int16_t> DecodeOgg(const std::string& file);

// A caller stream over bytes in memory.
struct MemoryStream {
  std::string bytes;
  int64_t position = 0;
  int64_t readable = -1;  // when set, reads past this offset fail (a damaged medium)
};
int32_t StreamSize(void* stream);
int32_t StreamRead(void* stream, void* buffer, int32_t count);
int32_t StreamPosition(void* stream);
int32_t StreamSeek(void* stream, int32_t position);
// The four callbacks above, as the library's decoders take them.
inline medialib::StreamCallbacks MemoryStreamCallbacks() { return {StreamSize, StreamRead, StreamPosition, StreamSeek}; }
// vorbisfile's callbacks over a MemoryStream, for reference decodes.
ov_callbacks MemoryOvCallbacks();

}  // namespace mira::test
