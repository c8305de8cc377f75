// RIFF WAVE PCM: the "fmt " chunk right after the header, then a bounded walk to "data".
#pragma once
#include <optional>

#include "medialib/pcm_source.h"

namespace mira::medialib {

// Reads PCM samples from the one "data" chunk, in whole sample blocks only, through the caller's
// stream callbacks.
class CWaveSource final : public CPcmSource {
 public:
  bool Open(void* stream, const StreamCallbacks& callbacks) override;
  bool IsOpen() const override { return stream_.has_value(); }
  bool Read(void* buffer, uint32_t bytes, uint32_t& count) override;
  bool Seek(int64_t frame) override;
  int64_t Tell() override;
  bool IsEof() const override { return IsOpen() && remaining_ == 0; }
  MiraPcmFormat GetFormat() const override { return format_; }
  int64_t Total() const override { return IsOpen() ? data_size_ / format_.block_align : 0; }

 private:
  bool ReadHeader(const CallbackStream& s, int64_t size, int64_t& walk_from, int64_t& walk_end);
  bool FindData(const CallbackStream& s, int64_t size, int64_t offset, int64_t end);

  // Engaged only after Open has found the samples and seeked to them, so IsOpen is false after any
  // failed Open.
  std::optional<CallbackStream> stream_;
  MiraPcmFormat format_{};
  int64_t data_offset_ = 0;
  // Bytes of samples, cut at the file's end and at kMaxPcmBytes, rounded down to whole blocks.
  int64_t data_size_ = 0;
  // Bytes still to read; Tell is (data_size_ - remaining_) / block_align, and 0 means IsEof.
  int64_t remaining_ = 0;
};

}  // namespace mira::medialib
