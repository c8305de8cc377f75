/*
 * Hands a container to FFmpeg's demuxers from the caller's stream, from owned bytes in memory, or
 * by path. Each Open* first calls Close and sets up its source. For the first two sources,
 * OpenWithIo wraps the source in an AVIO context whose ReadPacket and Seek callbacks receive this
 * object as opaque and take lock_; Finish then opens and probes with byte and time limits. Close
 * undoes everything, freeing the format context before its I/O context, and leaves the object
 * ready to open again. VideoSourceOf picks a demuxer name and a source kind from a file name.
 */
#include "medialib/av_input.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace mira::medialib {

namespace {

constexpr int kIoBufferBytes = 32 * 1024;
// A damaged file must not make the demuxer read for ever while it probes.
constexpr int64_t kProbeBytes = 1 << 20;

// Empty names and names FFmpeg does not know both give null, so Finish checks a named format
// separately.
const AVInputFormat* FindFormat(const std::string& format) {
  return format.empty() ? nullptr : av_find_input_format(format.c_str());
}

}  // namespace

AvInput::~AvInput() { Close(); }

// With AVFMT_FLAG_CUSTOM_IO set, closing the input leaves pb alone, so io_ and its buffer are
// freed here. io_->buffer is read afresh because AVIO may have replaced the buffer it was given.
void AvInput::Close() {
  if (context_) avformat_close_input(&context_);
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  stream_.reset();
  memory_.clear();
  position_ = 0;
}

int64_t AvInput::SizeOfSource() { return stream_ ? stream_->Size() : int64_t(memory_.size()); }

// Every non-positive read from the stream, whether an error or the end, becomes AVERROR_EOF. From
// memory, at most what is left is copied: 100,000 bytes at position 98,304 give 1,696 bytes for a
// 32,768-byte request.
int AvInput::ReadPacket(void* opaque, uint8_t* buffer, int size) {
  auto* self = static_cast<AvInput*>(opaque);
  std::lock_guard<std::mutex> hold(self->lock_);
  if (size <= 0) return AVERROR_EOF;
  if (self->stream_) {
    int32_t got = self->stream_->Read(buffer, size);
    return got > 0 ? got : AVERROR_EOF;
  }
  int64_t left = int64_t(self->memory_.size()) - self->position_;
  if (left <= 0) return AVERROR_EOF;
  int n = int(std::min<int64_t>(left, size));
  std::memcpy(buffer, self->memory_.data() + self->position_, size_t(n));
  self->position_ += n;
  return n;
}

// AVSEEK_SIZE only asks for the size. AVSEEK_FORCE is masked off, other whence values are refused,
// and a target equal to the size is allowed.
int64_t AvInput::Seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<AvInput*>(opaque);
  std::lock_guard<std::mutex> hold(self->lock_);
  int64_t size = self->SizeOfSource();
  if (whence & AVSEEK_SIZE) return size < 0 ? AVERROR(EIO) : size;
  int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    case SEEK_CUR: base = self->stream_ ? self->stream_->Position() : self->position_; break;
    case SEEK_END: base = size; break;
    default: return AVERROR(EINVAL);
  }
  if (base < 0 || size < 0) return AVERROR(EIO);
  int64_t target = base + offset;
  // Positions outside the data are refused, as the stream cannot reach them.
  if (target < 0 || target > size) return AVERROR(EINVAL);
  if (self->stream_) return self->stream_->SeekTo(target) ? target : AVERROR(EIO);
  self->position_ = target;
  return target;
}

// If the format context cannot be allocated, io_ is kept and the caller's Close frees it.
bool AvInput::OpenWithIo(const std::string& format) {
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
  if (!buffer) return false;
  io_ = avio_alloc_context(buffer, kIoBufferBytes, 0, this, &AvInput::ReadPacket, nullptr, &AvInput::Seek);
  if (!io_) {
    av_free(buffer);
    return false;
  }
  context_ = avformat_alloc_context();
  if (!context_) return false;
  context_->pb = io_;
  context_->flags |= AVFMT_FLAG_CUSTOM_IO;
  return Finish(format, nullptr);
}

bool AvInput::Finish(const std::string& format, const char* url) {
  // Damaged game files are answered by a failure result, not by lines on the player's stderr.
  static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
  (void)quiet;
  // A format that is named but unknown fails here instead of falling back to probing.
  if (!format.empty() && !FindFormat(format)) return false;
  if (!context_) context_ = avformat_alloc_context();
  if (!context_) return false;
  // Probing reads at most 1 MiB and analyses at most five seconds of the streams.
  context_->probesize = kProbeBytes;
  context_->max_analyze_duration = 5 * AV_TIME_BASE;
  // avformat_open_input frees the context when it fails.
  if (avformat_open_input(&context_, url, FindFormat(format), nullptr) < 0) {
    context_ = nullptr;
    return false;
  }
  if (avformat_find_stream_info(context_, nullptr) < 0 || context_->nb_streams == 0) {
    Close();
    return false;
  }
  return true;
}

bool AvInput::OpenStream(void* stream, const StreamCallbacks& callbacks, const std::string& format) {
  Close();
  stream_ = std::make_unique<CallbackStream>(stream, callbacks);
  // The stream must be usable, non-empty and rewindable to 0 before FFmpeg reads from it.
  if (!stream_->Usable() || stream_->Size() <= 0 || !stream_->SeekTo(0) || !OpenWithIo(format)) {
    Close();
    return false;
  }
  return true;
}

bool AvInput::OpenMemory(std::vector<uint8_t> bytes, const std::string& format) {
  Close();
  memory_ = std::move(bytes);
  if (memory_.empty() || !OpenWithIo(format)) {
    Close();
    return false;
  }
  return true;
}

bool AvInput::OpenPath(const std::string& path, const std::string& format) {
  Close();
  if (path.empty() || !Finish(format, path.c_str())) {
    Close();
    return false;
  }
  return true;
}

// "intro.mpg" gives "mpg" and {true, "mpeg"}. "clip.mpeg" gives "mpeg", which is not in the table,
// so the result is {false, "asf"}. "dat" names no demuxer and leaves FFmpeg to probe.
VideoSourceKind VideoSourceOf(const std::string& lower_name) {
  static const std::pair<const char*, const char*> kStreamed[] = {
      {"mpg", "mpeg"}, {"mpv", "mpegvideo"}, {"dat", ""}, {"avi", "avi"}, {"mov", "mov"}};
  size_t n = lower_name.size();
  std::string extension;
  // Only names long enough to hold the dot are looked at (never before the name's start).
  if (n >= 4 && lower_name[n - 4] == '.') extension = lower_name.substr(n - 3);
  else if (n >= 5 && lower_name[n - 5] == '.') extension = lower_name.substr(n - 4);
  for (const auto& [ext, format] : kStreamed)
    if (extension == ext) return {true, format};
  return {false, "asf"};
}

}  // namespace mira::medialib
