/*
 * Implements the decode-only stream table. Each handle owns one PCM source, and every operation
 * takes the manager's one lock, finds the handle and acts on that source, answering 0 or false for
 * an unknown handle. Byte positions are frame positions times the bytes per frame.
 */
#include "medialib/ogg_stream.h"

#include <algorithm>

namespace mira::medialib {

COggStr::COggStr(std::unique_ptr<CPcmSource> source) : source_(std::move(source)) {
  MiraPcmFormat f = source_->GetFormat();
  // For example, 2 channels of 16 bits give 2 * 16 / 8 = 4 bytes per frame.
  bytes_per_frame_ = uint32_t(f.channels) * f.bits_per_sample / 8;
  // Opening has checked that these fit in 32 bits.
  size_ = int32_t(source_->Total() * bytes_per_frame_);
  // Truncating milliseconds: 88200 frames at 44100 Hz give 88200 * 1000 / 44100 = 2000.
  length_ms_ = int32_t(source_->Total() * 1000 / f.samples_per_sec);
}

uint32_t COggStrManager::Add(void* stream, bool is_ogg) {
  std::lock_guard lock(lock_);
  int slot = table_.Reserve();
  // The slot is reserved before the stream is opened, so a full table fails without reading the
  // caller's stream.
  if (slot < 0) return 0;
  auto source = MakePcmSource(is_ogg);
  if (!source->Open(stream, callbacks_)) {
    // A failed open gives the reserved slot back, so it can be used again.
    table_.Unreserve(slot);
    return 0;
  }
  return table_.Install(slot, std::make_shared<COggStr>(std::move(source)));
}

void COggStrManager::Del(uint32_t handle) {
  // This is declared before the lock guard, so it is destroyed after the lock is released. If it
  // holds the last reference, the stream and its source are freed outside the lock.
  std::shared_ptr<COggStr> gone;
  std::lock_guard lock(lock_);
  gone = table_.Remove(handle);
}

int32_t COggStrManager::GetSize(uint32_t handle) {
  std::lock_guard lock(lock_);
  COggStr* s = table_.Find(handle);
  return s ? s->Size() : 0;
}

int32_t COggStrManager::Read(uint32_t handle, void* buffer, int32_t count) {
  std::lock_guard lock(lock_);
  COggStr* s = table_.Find(handle);
  if (!s || !buffer || count <= 0) return 0;
  uint32_t got = 0;
  // The source reads whole frames only, so `got` may be less than `count`. It is 0 at the end of
  // the data.
  s->Source().Read(buffer, uint32_t(count), got);
  return int32_t(got);
}

int32_t COggStrManager::GetPos(uint32_t handle) {
  std::lock_guard lock(lock_);
  COggStr* s = table_.Find(handle);
  return s ? int32_t(s->Source().Tell() * s->FrameBytes()) : 0;
}

int32_t COggStrManager::SetPos(uint32_t handle, int32_t position) {
  std::lock_guard lock(lock_);
  COggStr* s = table_.Find(handle);
  if (!s) return 0;
  // The position is clamped, then rounded down to a frame. With 4-byte frames, byte 10 gives frame
  // 2, and the reply is 8 if the source landed there.
  int64_t frame = std::clamp<int64_t>(position, 0, s->Size()) / s->FrameBytes();
  s->Source().Seek(frame);
  return int32_t(s->Source().Tell() * s->FrameBytes());
}

int32_t COggStrManager::GetLen(uint32_t handle) {
  std::lock_guard lock(lock_);
  COggStr* s = table_.Find(handle);
  return s ? s->LengthMs() : 0;
}

bool COggStrManager::GetFormat(uint32_t handle, MiraPcmFormat& format) {
  std::lock_guard lock(lock_);
  COggStr* s = table_.Find(handle);
  if (!s) return false;
  format = s->Source().GetFormat();
  return true;
}

}  // namespace mira::medialib
