// Decoders of one caller stream into interleaved PCM: RIFF WAVE (CWaveSource) and Ogg Vorbis
// through vorbisfile (CVorbisSource). Both refuse formats the device cannot play and sizes that
// the 32-bit interface cannot describe, so everything after opening can trust the format.
#pragma once
#include <cstdint>
#include <memory>

#include "medialib/stream_callbacks.h"
#include "platform/audio/mixer_api.h"

namespace mira::medialib {

static_assert(sizeof(MiraPcmFormat) == 16, "the format record callers receive is the classic 16-byte one");

class CPcmSource {
 public:
  virtual ~CPcmSource() = default;
  // Fails when already open, or when the stream is not a playable sound.
  virtual bool Open(void* stream, const StreamCallbacks& callbacks) = 0;
  virtual bool IsOpen() const = 0;
  // Reads whole frames, at most `bytes`; false when not open. `count` is 0 at the end of data.
  virtual bool Read(void* buffer, uint32_t bytes, uint32_t& count) = 0;
  // Moves to a frame (one sample per channel), at most Total().
  virtual bool Seek(int64_t frame) = 0;
  virtual int64_t Tell() = 0;
  virtual bool IsEof() const = 0;
  virtual MiraPcmFormat GetFormat() const = 0;
  virtual int64_t Total() const = 0;
};

std::unique_ptr<CPcmSource> MakePcmSource(bool is_ogg);

// The limits every decoded sound is held to: 8 or 16 bits, 1 or 2 channels, 1 kHz to 192 kHz,
// and a decoded size that fits the interface's 32-bit byte counts.
bool PlayablePcm(uint32_t channels, uint32_t bits, uint32_t rate);
constexpr int64_t kMaxPcmBytes = INT32_MAX;
MiraPcmFormat PcmFormat(uint32_t channels, uint32_t bits, uint32_t rate);

}  // namespace mira::medialib
