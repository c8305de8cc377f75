/*
 * Wraps the caller's four callbacks. Negative answers become -1 or a failure, and reads are
 * clamped to the bytes the stream says remain.
 */
#include "medialib/stream_callbacks.h"

#include <algorithm>

namespace mira::medialib {

int64_t CallbackStream::Size() const {
  int32_t size = cb_.size(stream_);
  return size < 0 ? -1 : size;
}

int64_t CallbackStream::Position() const {
  int32_t position = cb_.position(stream_);
  return position < 0 ? -1 : position;
}

bool CallbackStream::SeekTo(int64_t position) const {
  if (position < 0 || position > INT32_MAX) return false;
  // The seek counts only if the seek callback returns the asked position and the position callback
  // then agrees.
  return cb_.seek(stream_, int32_t(position)) == position && Position() == position;
}

int32_t CallbackStream::Read(void* buffer, int32_t count) const {
  int64_t size = Size(), position = Position();
  if (count <= 0 || size < 0 || position < 0 || position >= size) return 0;
  // With size 100, position 90 and count 50, only 10 bytes are asked for.
  int32_t want = int32_t(std::min<int64_t>(count, size - position));
  int32_t got = cb_.read(stream_, buffer, want);
  // A callback that reports more than asked, or a negative count, is clamped into 0..want.
  return std::clamp(got, 0, want);
}

}  // namespace mira::medialib
