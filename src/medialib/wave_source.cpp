#include "medialib/wave_source.h"

#include <algorithm>
#include <cstring>

#include "common/byte_order.h"

namespace mira::medialib {

namespace {

// A file with more chunks before its samples than this is not a sound file worth walking.
constexpr int kMaxChunks = 4096;

}  // namespace

bool CWaveSource::ReadHeader(const CallbackStream& s, int64_t size, int64_t& walk_from, int64_t& walk_end) {
  uint8_t head[36];
  if (size < 36 || !s.SeekTo(0) || !s.ReadExactly(head, 36)) return false;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVEfmt ", 8) != 0) return false;
  int64_t riff_size = Le32(head + 4);
  int64_t fmt_size = Le32(head + 16);
  if (fmt_size < 16 || Le16(head + 20) != 1) return false;  // PCM only
  uint32_t channels = Le16(head + 22), rate = Le32(head + 24), bits = Le16(head + 34);
  if (!PlayablePcm(channels, bits, rate)) return false;
  // Block align and byte rate follow from the rest; the stored ones are not trusted.
  format_ = PcmFormat(channels, bits, rate);
  walk_from = 20 + fmt_size + (fmt_size & 1);
  walk_end = std::min(riff_size + 8, size);
  return true;
}

bool CWaveSource::FindData(const CallbackStream& s, int64_t size, int64_t offset, int64_t end) {
  for (int chunk = 0; chunk < kMaxChunks && offset + 8 <= end; ++chunk) {
    uint8_t header[8];
    if (!s.SeekTo(offset) || !s.ReadExactly(header, 8)) return false;
    int64_t chunk_size = Le32(header + 4);
    if (std::memcmp(header, "data", 4) == 0) {
      data_offset_ = offset + 8;
      // A size past the end of the file means the file was cut short: the samples end with it.
      int64_t present = std::min(chunk_size, size - data_offset_);
      data_size_ = std::min(present, kMaxPcmBytes) / format_.block_align * format_.block_align;
      return true;
    }
    offset += 8 + chunk_size + (chunk_size & 1);
  }
  return false;
}

bool CWaveSource::Open(void* stream, const StreamCallbacks& callbacks) {
  if (IsOpen()) return false;
  CallbackStream s(stream, callbacks);
  if (!s.Usable()) return false;
  int64_t size = s.Size(), walk_from = 0, walk_end = 0;
  if (!ReadHeader(s, size, walk_from, walk_end) || !FindData(s, size, walk_from, walk_end)) return false;
  if (!s.SeekTo(data_offset_)) return false;
  remaining_ = data_size_;
  stream_.emplace(s);
  return true;
}

bool CWaveSource::Read(void* buffer, uint32_t bytes, uint32_t& count) {
  count = 0;
  if (!IsOpen()) return false;
  const uint32_t block = format_.block_align;
  int64_t want = std::min<int64_t>(bytes, remaining_) / block * block;
  if (want == 0) return true;
  int32_t got = stream_->Read(buffer, int32_t(want));
  count = uint32_t(got) / block * block;
  // A stream that gives less than its size promised has ended there.
  remaining_ = got < want ? 0 : remaining_ - count;
  return true;
}

bool CWaveSource::Seek(int64_t frame) {
  if (!IsOpen() || frame < 0) return false;
  int64_t byte = frame * format_.block_align;
  if (byte > data_size_ || !stream_->SeekTo(data_offset_ + byte)) return false;
  remaining_ = data_size_ - byte;
  return true;
}

int64_t CWaveSource::Tell() { return IsOpen() ? (data_size_ - remaining_) / format_.block_align : 0; }

}  // namespace mira::medialib
