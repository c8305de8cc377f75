// The caller's stream as the decoders see it: the stream object and the four callbacks that read
// it. Callers' answers are not trusted: a negative size or position counts as a failure.
#pragma once
#include <cstdint>

#include "medialib/mira_exports.h"

namespace mira::medialib {

struct StreamCallbacks {
  MiraStreamSize size = nullptr;
  MiraStreamRead read = nullptr;
  MiraStreamPosition position = nullptr;
  MiraStreamSeek seek = nullptr;

  bool Complete() const { return size && read && position && seek; }
};

// The callback record: one caller stream with its callbacks.
class CallbackStream {
 public:
  CallbackStream(void* stream, const StreamCallbacks& callbacks) : stream_(stream), cb_(callbacks) {}

  bool Usable() const { return cb_.Complete(); }
  // Size and position in bytes, -1 when the caller reports none.
  int64_t Size() const;
  int64_t Position() const;
  // Seeks and checks that the stream is where it was asked to be.
  bool SeekTo(int64_t position) const;
  // Reads up to `count` bytes, never more than remain before the stream's end; the bytes read.
  int32_t Read(void* buffer, int32_t count) const;
  // Reads exactly `count` bytes.
  bool ReadExactly(void* buffer, int32_t count) const { return Read(buffer, count) == count; }

 private:
  void* stream_;
  StreamCallbacks cb_;
};

}  // namespace mira::medialib
