// Decode-only PCM streams (256 slots): the caller reads the decoded bytes and mixes them itself.
// One lock guards the table and every stream.
#pragma once
#include <memory>
#include <mutex>

#include "medialib/handle_table.h"
#include "medialib/pcm_source.h"

namespace mira::medialib {

class COggStr {
 public:
  explicit COggStr(std::unique_ptr<CPcmSource> source);
  CPcmSource& Source() { return *source_; }
  int32_t LengthMs() const { return length_ms_; }
  int32_t Size() const { return size_; }
  uint32_t FrameBytes() const { return bytes_per_frame_; }

 private:
  std::unique_ptr<CPcmSource> source_;
  uint32_t bytes_per_frame_;
  int32_t length_ms_;
  int32_t size_;
};

class COggStrManager {
 public:
  explicit COggStrManager(const StreamCallbacks& callbacks) : callbacks_(callbacks) {}

  // 0 when the table is full or the data cannot be decoded.
  uint32_t Add(void* stream, bool is_ogg);
  void Del(uint32_t handle);
  int32_t GetSize(uint32_t handle);
  int32_t Read(uint32_t handle, void* buffer, int32_t count);
  int32_t GetPos(uint32_t handle);
  // Moves to the frame that holds byte `position` (clamped to the data); the new byte position.
  int32_t SetPos(uint32_t handle, int32_t position);
  int32_t GetLen(uint32_t handle);
  bool GetFormat(uint32_t handle, MiraPcmFormat& format);

 private:
  std::mutex lock_;
  HandleTable<COggStr, 256> table_{TableTag::kOggStr};
  StreamCallbacks callbacks_;
};

}  // namespace mira::medialib
