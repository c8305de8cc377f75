#include "medialib/ogg_player.h"

#include <algorithm>

namespace mira::medialib {

namespace {

// Runs of one decode: more would mean a looping sound that ends after a few frames each time;
// the rest is decoded at the next pass.
constexpr size_t kMaxSegments = 64;

int32_t ToInt32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

uint32_t RoundUp(uint32_t v, uint32_t block) { return (v + block - 1) / block * block; }

}  // namespace

COggPlayer::~COggPlayer() {
  if (voice_) device_->destroy_voice(device_->context, voice_);
}

void COggPlayer::Open(void* stream, bool is_ogg, const StreamCallbacks& callbacks, const MiraMixerApi* device) {
  source_ = MakePcmSource(is_ogg);
  if (!device || !source_->Open(stream, callbacks) || !OpenVoice(device)) {
    source_.reset();
    scratch_ = {};
  }
}

bool COggPlayer::OpenVoice(const MiraMixerApi* device) {
  format_ = source_->GetFormat();
  total_ = source_->Total();
  const int64_t block = format_.block_align;
  int64_t bytes = std::min(total_ * block, 3 * int64_t(format_.avg_bytes_per_sec));
  if (bytes <= 0) return false;
  buffer_frames_ = bytes / block;
  size_ = uint32_t(bytes);
  scratch_.assign(size_, 0);
  if (FullyBuffered()) {
    // Decoded once, at the size decoding really gave (a damaged file may hold less than it says).
    if (!source_->Seek(0)) return false;
    Decoded d = Decode(size_, size_, false);
    if (d.bytes == 0) return false;
    size_ = d.bytes;
  }
  voice_ = device->create_voice(device->context, &format_, size_);
  if (!voice_) return false;
  device_ = device;
  if (FullyBuffered()) device_->write(device_->context, voice_, 0, scratch_.data(), size_);
  return true;
}

COggPlayer::Decoded COggPlayer::Decode(uint32_t at_least, uint32_t at_most, bool loop) {
  const uint32_t block = format_.block_align;
  Decoded d;
  Segment run{0, 0, source_->Tell()};
  int empty_reads = 0;
  while (d.bytes < at_least && d.segments.size() < kMaxSegments) {
    uint32_t ask = std::min(RoundUp(at_least - d.bytes, block), at_most - d.bytes);
    uint32_t got = 0;
    source_->Read(scratch_.data() + d.bytes, ask, got);
    if (got > 0) {
      run.bytes += got;
      d.bytes += got;
      empty_reads = 0;
      continue;
    }
    known_end_ = std::min(known_end_, source_->Tell());
    // A read that gives nothing ends the pass unless a loop goes on; two in a row always do.
    if (!loop || ++empty_reads >= 2 || !source_->Seek(0)) break;
    if (run.bytes > 0) d.segments.push_back(run);
    run = {d.bytes, 0, 0};
  }
  if (run.bytes > 0) d.segments.push_back(run);
  return d;
}

void COggPlayer::SetSlices(uint32_t offset, uint32_t bytes, int64_t frame, bool same_frame) {
  // A slice holds the source frame of its first byte; it is set by the write that covers it.
  for (int s = 0; s < 100; ++s) {
    uint32_t start = uint32_t((uint64_t(s) * size_ + 99) / 100);
    uint32_t into = (start + size_ - offset) % size_;
    if (into < bytes) slices_[s] = same_frame ? frame : frame + into / format_.block_align;
  }
}

int64_t COggPlayer::SliceFrame(uint32_t cursor) const {
  return slices_[std::min<uint64_t>(99, uint64_t(cursor) * 100 / size_)];
}

void COggPlayer::Commit(uint32_t offset, const Decoded& d) {
  device_->write(device_->context, voice_, offset, scratch_.data(), d.bytes);
  for (const Segment& run : d.segments) SetSlices((offset + run.offset) % size_, run.bytes, run.frame, false);
}

void COggPlayer::CommitSilence(uint32_t offset, uint32_t bytes) {
  device_->fill(device_->context, voice_, offset, format_.bits_per_sample == 8 ? 0x80 : 0, bytes);
  SetSlices(offset, bytes, EndFrame(), true);
}

uint32_t COggPlayer::HalfBuffer() const {
  return std::max<uint32_t>(format_.block_align, size_ / 2 / format_.block_align * format_.block_align);
}

uint32_t COggPlayer::Cursor() const { return device_->get_position(device_->context, voice_); }

bool COggPlayer::Play() {
  std::lock_guard source(source_lock_);
  int64_t start;
  bool loop;
  {
    std::lock_guard lock(lock_);
    if (closing_ || !voice_) return false;
    started_ = true;
    if (FullyBuffered()) return PlayBuffered();
    if (playing_) {
      // Already playing: nothing to do; paused: on from where the ring stopped.
      if (paused_) {
        device_->set_position(device_->context, voice_, play_cursor_);
        device_->play(device_->context, voice_, 1);
        paused_ = false;
      }
      return true;
    }
    start = start_position_;
    loop = auto_repeat_;
  }
  return StartStream(start, loop, true);
}

bool COggPlayer::PlayBuffered() {
  if (!playing_) {
    // A first start, or a start after the end: from the position set while stopped. After a
    // pause the voice is still where it stopped.
    const int64_t block = format_.block_align;
    int64_t at = start_position_ * format_.avg_bytes_per_sec / 1000 / block * block;
    device_->set_position(device_->context, voice_, uint32_t(std::min<int64_t>(at, size_ - block)));
  }
  device_->play(device_->context, voice_, auto_repeat_ ? 1 : 0);
  playing_ = true;
  paused_ = false;
  return true;
}

// Fills half the ring from a source frame and starts the ring from its beginning (or leaves it
// stopped, for a move while paused). Called with the source lock only.
bool COggPlayer::StartStream(int64_t frame, bool loop, bool play) {
  Decoded d;
  // A seek costs vorbisfile a search even to where it already is.
  if (source_->Tell() == frame || source_->Seek(frame)) d = Decode(HalfBuffer(), size_, loop);
  std::lock_guard lock(lock_);
  if (closing_) return false;
  device_->stop(device_->context, voice_);
  if (d.bytes == 0) {
    playing_ = paused_ = false;
    return false;
  }
  Commit(0, d);
  write_offset_ = d.bytes % size_;
  if (d.bytes < HalfBuffer() && !loop) {
    // The whole rest of the sound is in: silence behind it, so that the end is seen at once.
    CommitSilence(write_offset_, size_ - write_offset_);
    write_offset_ = 0;
  }
  play_cursor_ = 0;
  device_->set_position(device_->context, voice_, 0);
  if (play) device_->play(device_->context, voice_, 1);
  playing_ = true;
  paused_ = !play;
  return true;
}

void COggPlayer::Pause() {
  std::lock_guard lock(lock_);
  if (closing_ || !voice_ || !playing_ || paused_) return;
  paused_ = true;
  play_cursor_ = Cursor();
  device_->stop(device_->context, voice_);
}

void COggPlayer::SetPosition(int32_t ms) {
  ms = std::max(ms, 0);
  std::lock_guard source(source_lock_);
  int64_t frame;
  bool loop, paused;
  {
    std::lock_guard lock(lock_);
    if (closing_ || !voice_) return;
    if (FullyBuffered()) {
      if (!playing_) {
        start_position_ = ms;
        return;
      }
      const int64_t block = format_.block_align;
      int64_t at = int64_t(ms) * format_.avg_bytes_per_sec / 1000 / block * block;
      play_cursor_ = uint32_t(std::min<int64_t>(at, size_ - block));
      device_->set_position(device_->context, voice_, play_cursor_);
      return;
    }
    frame = std::clamp<int64_t>(int64_t(ms) * format_.samples_per_sec / 1000, 0, total_ - 1);
    if (!playing_) {
      start_position_ = frame;
      return;
    }
    loop = auto_repeat_;
    paused = paused_;
  }
  StartStream(frame, loop, !paused);
}

void COggPlayer::SetAutoRepeat(bool repeat) {
  std::lock_guard lock(lock_);
  bool changed = repeat != auto_repeat_;
  auto_repeat_ = repeat;
  // A fully buffered sound takes a new looping mode at its next start.
  if (changed && voice_ && FullyBuffered() && !closing_) device_->stop(device_->context, voice_);
}

void COggPlayer::SetVol(int32_t volume) {
  std::lock_guard lock(lock_);
  volume_ = std::clamp(volume, -10000, 0);
  if (voice_ && !closing_) device_->set_volume(device_->context, voice_, volume_);
}

void COggPlayer::SetPan(int32_t pan) {
  std::lock_guard lock(lock_);
  pan_ = std::clamp(pan, -10000, 10000);
  if (voice_ && !closing_) device_->set_pan(device_->context, voice_, pan_);
}

int32_t COggPlayer::GetLen() const {
  std::lock_guard lock(lock_);
  if (!voice_) return 0;
  if (FullyBuffered()) return ToInt32(int64_t(size_) * 1000 / format_.avg_bytes_per_sec);
  return ToInt32(total_ * 1000 / format_.samples_per_sec);
}

int32_t COggPlayer::GetPosition() const {
  int32_t length = GetLen();
  std::lock_guard lock(lock_);
  if (!voice_ || !playing_) return 0;
  uint32_t cursor = Cursor();
  int64_t ms = FullyBuffered() ? int64_t(cursor) * 1000 / format_.avg_bytes_per_sec
                               : SliceFrame(cursor) * 1000 / format_.samples_per_sec;
  return ToInt32(std::clamp<int64_t>(ms, 0, std::max(length - 1, 0)));
}

bool COggPlayer::IsEnd() const {
  std::lock_guard lock(lock_);
  return !voice_ || (started_ && !playing_);
}

bool COggPlayer::IsPlaying() const {
  std::lock_guard lock(lock_);
  return playing_;
}

bool COggPlayer::IsPaused() const {
  std::lock_guard lock(lock_);
  return paused_;
}

bool COggPlayer::GetAutoRepeat() const {
  std::lock_guard lock(lock_);
  return auto_repeat_;
}

int32_t COggPlayer::GetVol() const {
  std::lock_guard lock(lock_);
  return volume_;
}

int32_t COggPlayer::GetPan() const {
  std::lock_guard lock(lock_);
  return pan_;
}

int32_t COggPlayer::GetBuffPos() const {
  std::lock_guard lock(lock_);
  return int32_t(play_cursor_);
}

int32_t COggPlayer::GetBuffSize() const {
  std::lock_guard lock(lock_);
  return voice_ ? int32_t(size_) : 0;
}

int32_t COggPlayer::GetWritePos() const {
  std::lock_guard lock(lock_);
  return int32_t(write_offset_);
}

void COggPlayer::Refill() {
  std::lock_guard source(source_lock_);
  uint32_t offset, free;
  bool loop;
  {
    std::lock_guard lock(lock_);
    if (closing_ || !voice_ || !playing_ || paused_) return;
    play_cursor_ = Cursor();
    if (FullyBuffered()) {
      if (!(device_->status(device_->context, voice_) & MIRA_VOICE_PLAYING)) playing_ = false;
      return;
    }
    if (play_cursor_ == write_offset_) return;
    offset = write_offset_;
    free = (play_cursor_ + size_ - offset) % size_;
    loop = auto_repeat_;
  }
  Decoded d = Decode(RoundUp(free / 2, format_.block_align), free, loop);
  std::lock_guard lock(lock_);
  if (closing_) return;
  if (d.bytes > 0) {
    Commit(offset, d);
    write_offset_ = (offset + d.bytes) % size_;
    return;
  }
  if (auto_repeat_) {
    source_->Seek(0);
  } else if (SliceFrame(Cursor()) >= EndFrame()) {
    // The cursor has reached the silence after the last data: the sound has ended.
    device_->stop(device_->context, voice_);
    playing_ = paused_ = false;
    return;
  }
  // Nothing came: silence, rather than the ring's old contents played again.
  CommitSilence(offset, free);
  write_offset_ = (offset + free) % size_;
}

void COggPlayer::Close() {
  {
    std::lock_guard lock(lock_);
    closing_ = true;
    if (voice_) device_->stop(device_->context, voice_);
  }
  std::lock_guard source(source_lock_);  // a decode of this player finishes first
  std::lock_guard lock(lock_);
  if (voice_) device_->destroy_voice(device_->context, voice_);
  voice_ = 0;
  source_.reset();
  scratch_ = {};
}

}  // namespace mira::medialib
