// Containers opened with FFmpeg's demuxers: from the caller's stream through a custom I/O context
// (its reads serialised by the input's own lock, since the caller's stream is not ours to share),
// from bytes in memory, or by path. Only this file and the decoders include FFmpeg's headers.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "medialib/stream_callbacks.h"

struct AVFormatContext;
struct AVIOContext;

namespace mira::medialib {

class AvInput {
 public:
  AvInput() = default;
  ~AvInput();
  AvInput(const AvInput&) = delete;
  AvInput& operator=(const AvInput&) = delete;

  // `format` names the demuxer to use ("asf", "mpeg", "avi", ...; empty: let FFmpeg probe). False
  // (and nothing kept) when the container cannot be opened or holds no stream.
  bool OpenStream(void* stream, const StreamCallbacks& callbacks, const std::string& format);
  bool OpenMemory(std::vector<uint8_t> bytes, const std::string& format);
  bool OpenPath(const std::string& path, const std::string& format);
  void Close();

  AVFormatContext* Context() const { return context_; }

 private:
  static int ReadPacket(void* opaque, uint8_t* buffer, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);
  int64_t SizeOfSource();
  bool OpenWithIo(const std::string& format);
  bool Finish(const std::string& format, const char* url);

  std::unique_ptr<CallbackStream> stream_;  // the caller's stream, or none
  std::vector<uint8_t> memory_;             // the bytes in memory, or none
  int64_t position_ = 0;                    // in the memory bytes
  std::mutex lock_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* context_ = nullptr;
};

// The demuxer a video file name asks for: the text after a "." that stands four characters from
// the end (three-letter extensions) or five (four-letter ones); mpg, mpv, dat, avi and mov are read
// from the caller's stream; every other name is a Windows Media file read by path ("asf").
struct VideoSourceKind {
  bool from_stream = false;
  std::string format;
};
VideoSourceKind VideoSourceOf(const std::string& lower_name);

}  // namespace mira::medialib
