#include "medialib/vorbis_source.h"

#include <algorithm>
#include <climits>

namespace mira::medialib {

namespace {

// vorbisfile's view of the caller's stream. Reads never run past the stream's end.
size_t ReadCallback(void* ptr, size_t size, size_t count, void* source) {
  if (size == 0) return 0;
  size_t bytes = std::min<size_t>(size * count, INT32_MAX);
  int32_t got = static_cast<CallbackStream*>(source)->Read(ptr, int32_t(bytes));
  return size_t(got) / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<CallbackStream*>(source);
  int64_t base;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = s->Position(); break;
    case SEEK_END: base = s->Size(); break;
    default: return -1;
  }
  if (base < 0 || offset > INT32_MAX || offset < -int64_t(INT32_MAX)) return -1;
  return s->SeekTo(base + offset) ? 0 : -1;
}

int CloseCallback(void*) { return 0; }  // the stream belongs to the caller

long TellCallback(void* source) { return long(static_cast<CallbackStream*>(source)->Position()); }

// Interruptions in the data that vorbisfile reports and then reads past; more in a row than this
// and the stream counts as ended.
constexpr int kMaxHoles = 8;

}  // namespace

CVorbisSource::~CVorbisSource() {
  if (open_) ov_clear(&file_);
}

bool CVorbisSource::Open(void* stream, const StreamCallbacks& callbacks) {
  if (open_) return false;
  stream_.emplace(stream, callbacks);
  if (!stream_->Usable() || !stream_->SeekTo(0)) return false;
  ov_callbacks cb{ReadCallback, SeekCallback, CloseCallback, TellCallback};
  // On failure vorbisfile has already cleared the file.
  if (ov_open_callbacks(&*stream_, &file_, nullptr, 0, cb) != 0) return false;
  open_ = true;
  if (!CheckStream()) {
    ov_clear(&file_);
    open_ = false;
    return false;
  }
  eof_ = false;
  return true;
}

bool CVorbisSource::CheckStream() {
  // Positions are needed to stream and to loop.
  if (!ov_seekable(&file_)) return false;
  vorbis_info* info = ov_info(&file_, -1);
  if (!info || info->channels < 1 || info->rate < 1) return false;
  if (!PlayablePcm(uint32_t(info->channels), 16, uint32_t(std::min<long>(info->rate, UINT32_MAX)))) return false;
  format_ = PcmFormat(uint32_t(info->channels), 16, uint32_t(info->rate));
  total_ = ov_pcm_total(&file_, -1);
  return total_ >= 0 && total_ <= kMaxPcmBytes / format_.block_align;
}

bool CVorbisSource::Read(void* buffer, uint32_t bytes, uint32_t& count) {
  count = 0;
  if (!open_) return false;
  const uint32_t block = format_.block_align;
  bytes = bytes / block * block;
  int holes = 0;
  while (count < bytes && !eof_) {
    int link = -1;
    int want = int(std::min<uint32_t>(bytes - count, INT_MAX / 2));
    long got = ov_read(&file_, static_cast<char*>(buffer) + count, want, 0, 2, 1, &link);
    if (got == OV_HOLE && ++holes <= kMaxHoles) continue;
    if (got < 1) {
      eof_ = true;
      break;
    }
    // A chained stream whose next part has another format ends where that part begins.
    vorbis_info* info = ov_info(&file_, link);
    if (!info || uint32_t(info->channels) != format_.channels || uint32_t(info->rate) != format_.samples_per_sec) {
      eof_ = true;
      break;
    }
    holes = 0;
    count += uint32_t(got);
  }
  return true;
}

bool CVorbisSource::Seek(int64_t frame) {
  if (!open_ || frame < 0 || frame > total_) return false;
  if (ov_pcm_seek(&file_, frame) != 0) return false;
  eof_ = false;
  return true;
}

int64_t CVorbisSource::Tell() {
  if (!open_) return 0;
  int64_t at = ov_pcm_tell(&file_);
  return at < 0 ? 0 : at;
}

}  // namespace mira::medialib
