/*
 * Adapts the player's TStream to the media library's four C callbacks. Each one catches exceptions
 * and narrows 64-bit results to int32.
 */
#include "media/media_streams.h"

#include <exception>
#include <limits>

#include "data/stream.h"

namespace mira {

namespace {

// Negative results or results past INT32_MAX become -1: a 3 GiB size answers -1.
int32_t Narrow(int64_t v) { return v < 0 || v > std::numeric_limits<int32_t>::max() ? -1 : int32_t(v); }

}  // namespace

// The library calls these from its own threads: nothing may escape into its C frames.
int32_t MediaStreamSize(void* stream) {
  if (!stream) return 0;
  try {
    return Narrow(static_cast<TStream*>(stream)->GetSize());
  } catch (const std::exception&) {
    return -1;
  }
}

int32_t MediaStreamRead(void* stream, void* buffer, int32_t count) {
  // A null buffer or a count of zero or less reads nothing and never touches the stream.
  if (!stream || !buffer || count <= 0) return 0;
  try {
    return Narrow(static_cast<TStream*>(stream)->Read(buffer, count));
  } catch (const std::exception&) {
    // A read that throws answers 0 bytes; the other callbacks answer -1.
    return 0;
  }
}

int32_t MediaStreamPosition(void* stream) {
  if (!stream) return 0;
  try {
    return Narrow(static_cast<TStream*>(stream)->GetPosition());
  } catch (const std::exception&) {
    return -1;
  }
}

int32_t MediaStreamSeek(void* stream, int32_t position) {
  if (!stream) return 0;
  // Negative targets fail without a seek; the others are taken from the stream's start.
  if (position < 0) return -1;
  try {
    return Narrow(static_cast<TStream*>(stream)->Seek(position, TSeekOrigin::Beginning));
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace mira
