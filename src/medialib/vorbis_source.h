// Ogg Vorbis through vorbisfile, read with the caller's stream callbacks; 16-bit output in the
// first logical bitstream's channels and rate.
#pragma once
#include <vorbis/vorbisfile.h>

#include <optional>

#include "medialib/pcm_source.h"

namespace mira::medialib {

class CVorbisSource final : public CPcmSource {
 public:
  CVorbisSource() = default;
  CVorbisSource(const CVorbisSource&) = delete;
  CVorbisSource& operator=(const CVorbisSource&) = delete;
  ~CVorbisSource() override;

  bool Open(void* stream, const StreamCallbacks& callbacks) override;
  bool IsOpen() const override { return open_; }
  bool Read(void* buffer, uint32_t bytes, uint32_t& count) override;
  bool Seek(int64_t frame) override;
  int64_t Tell() override;
  bool IsEof() const override { return eof_; }
  MiraPcmFormat GetFormat() const override { return format_; }
  int64_t Total() const override { return total_; }

 private:
  bool CheckStream();

  std::optional<CallbackStream> stream_;  // vorbisfile's datasource: stays put while open
  OggVorbis_File file_{};
  bool open_ = false;
  MiraPcmFormat format_{};
  int64_t total_ = 0;
  bool eof_ = false;
};

}  // namespace mira::medialib
