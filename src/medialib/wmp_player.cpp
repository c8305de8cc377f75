/*
 * Plays one ASF audio file from memory through a ring-buffer voice on the device. The main
 * thread's calls set flags under lock_ and wake a feeding thread. That thread decodes in steps
 * into pending_, copies the bytes into the ring, and counts played bytes from the device cursor.
 * Near the data's end it posts LOOP or END messages, which ProcessEvent then handles back on the
 * main thread. Positions come from marks_, which pairs byte counts with file times, and
 * user_clock_ms_ caps how far decoding may run ahead.
 */
#include "medialib/wmp_player.h"

#include <algorithm>

namespace mira::medialib {

// stop_ is set under the lock and the thread is woken, so it leaves its wait. It is joined before
// the voice it writes to is destroyed.
CWmpPlayer::~CWmpPlayer() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (voice_) device_->destroy_voice(device_->context, voice_);
}

void CWmpPlayer::Open(const void* memory, int32_t size) {
  // On any failure decoder_ stays null. IsEnd is then true and Start refuses to play.
  if (!memory || size <= 0) return;
  const auto* bytes = static_cast<const uint8_t*>(memory);
  auto input = std::make_unique<AvInput>();
  // The player keeps its own copy: the caller may free its memory once the player exists.
  if (!input->OpenMemory(std::vector<uint8_t>(bytes, bytes + size), "asf")) return;
  auto decoder = std::make_unique<AvDecoder>(std::move(input));
  if (!decoder->Open(false, true) || !decoder->HasAudio()) return;
  format_ = decoder->AudioFormat();
  duration_ms_ = decoder->DurationMs();
  decoder_ = std::move(decoder);
}

int64_t CWmpPlayer::BytesToMs(int64_t bytes) const {
  // For example, 17640 bytes at 176400 bytes/s give 100 ms. A zero rate gives 0.
  return format_.avg_bytes_per_sec ? bytes * 1000 / format_.avg_bytes_per_sec : 0;
}

// --- main thread ---

bool CWmpPlayer::Start(int64_t ms) {
  if (!decoder_ || !device_) return false;
  void* c = device_->context;
  std::unique_lock<std::mutex> lock(lock_);
  if (!voice_) {
    // The ring holds three seconds, rounded down to whole blocks. For example, 176400 B/s with a
    // block of 4 gives 529200 bytes.
    ring_bytes_ = 3 * format_.avg_bytes_per_sec / format_.block_align * format_.block_align;
    voice_ = device_->create_voice(c, &format_, ring_bytes_);
    if (!voice_) return false;
  }
  // An existing voice is reused: it is stopped, rewound and zeroed, so no old data plays.
  device_->stop(c, voice_);
  device_->set_position(c, voice_, 0);
  device_->fill(c, voice_, 0, 0, ring_bytes_);
  device_->set_volume(c, voice_, volume_);
  device_->set_pan(c, voice_, pan_);
  write_offset_ = last_cursor_ = 0;
  written_ = played_ = end_written_ = 0;
  // Byte 0 of the new data plays at file time ms.
  marks_.assign(1, Mark{0, ms});
  pending_.clear();
  pending_start_ = 0;
  started_ = end_of_data_ = ended_ = loop_posted_ = false;
  feeding_ = true;
  restart_pending_ = true;
  restart_continuous_ = false;
  restart_ms_ = ms;
  stop_ = false;
  playing_ = true;
  // The thread is created once. Later starts only wake it, and it seeks because restart_pending_
  // is set.
  if (!thread_.joinable()) thread_ = std::thread([this] { ThreadMain(); });
  wake_.notify_all();
  // Until the voice has been started by the thread, with a limit: a decoder that hangs fails Play.
  return rest_.wait_for(lock, std::chrono::milliseconds(kStartWaitMs),
                        [this] { return !restart_pending_ && (started_ || ended_ || end_of_data_); });
}

// Stops the voice and the feeding but not the thread. With a voice present and playing_ false,
// IsEnd reports true.
void CWmpPlayer::Stop() {
  playing_ = paused_ = false;
  resume_possible_ = true;
  std::lock_guard<std::mutex> hold(lock_);
  feeding_ = false;
  end_of_data_ = false;
  started_ = false;
  if (voice_) device_->stop(device_->context, voice_);
}

int32_t CWmpPlayer::Play() {
  // From a pause the voice simply continues, unless SetPosition moved the position meanwhile. In
  // that case playback starts again at start_ms_.
  if (paused_) {
    paused_ = false;
    playing_ = true;
    if (resume_possible_) {
      std::lock_guard<std::mutex> hold(lock_);
      feeding_ = true;
      if (started_) device_->play(device_->context, voice_, 1);
      wake_.notify_all();
      return 1;
    }
    Stop();
    return Start(start_ms_) ? 1 : 0;
  }
  return Start(0) ? 1 : 0;
}

void CWmpPlayer::Pause() {
  if (paused_) return;
  std::lock_guard<std::mutex> hold(lock_);
  Track();
  // Unless it is playing, the kept position is 0; otherwise it is clamped to [0, length - 1].
  paused_position_ = playing_ ? std::clamp<int64_t>(PositionLocked(), 0, std::max<int64_t>(GetLen() - 1, 0)) : 0;
  paused_ = true;
  playing_ = false;
  feeding_ = false;
  if (voice_) device_->stop(device_->context, voice_);
  resume_possible_ = true;
}

void CWmpPlayer::SetPosition(int32_t ms) {
  int64_t t = std::max(ms, 0);
  if (!playing_ || paused_) {
    // Kept for the next Play; what is reported meanwhile is this position.
    start_ms_ = paused_position_ = t;
    resume_possible_ = false;
    return;
  }
  // While playing, a new position restarts the voice and the thread's seek from t.
  Stop();
  Start(t);
}

int32_t CWmpPlayer::GetPosition() {
  if (paused_) return int32_t(paused_position_);
  if (!playing_) return 0;
  std::lock_guard<std::mutex> hold(lock_);
  Track();
  return int32_t(std::clamp<int64_t>(PositionLocked(), 0, std::max<int64_t>(GetLen() - 1, 0)));
}

int32_t CWmpPlayer::GetLen() const { return int32_t(std::min<int64_t>(duration_ms_, INT32_MAX)); }

bool CWmpPlayer::IsEnd() const {
  // A file that could not be opened is at its end; one never started is not.
  return !decoder_ || (voice_ && !playing_ && !paused_);
}

int32_t CWmpPlayer::GetBuffPos() {
  std::lock_guard<std::mutex> hold(lock_);
  // The device's play cursor in the ring, or 0 before the voice has started.
  return voice_ && started_ ? int32_t(device_->get_position(device_->context, voice_)) : 0;
}

int32_t CWmpPlayer::GetWritePos() {
  std::lock_guard<std::mutex> hold(lock_);
  return int32_t(write_offset_);
}

void CWmpPlayer::SetVol(int32_t volume) {
  volume_ = volume;
  std::lock_guard<std::mutex> hold(lock_);
  if (voice_) device_->set_volume(device_->context, voice_, volume);
}

void CWmpPlayer::SetPan(int32_t pan) {
  pan_ = pan;
  std::lock_guard<std::mutex> hold(lock_);
  if (voice_) device_->set_pan(device_->context, voice_, pan);
}

bool CWmpPlayer::GetAutoRepeat() {
  std::lock_guard<std::mutex> hold(lock_);
  return auto_repeat_;
}

void CWmpPlayer::SetAutoRepeat(bool repeat) {
  std::lock_guard<std::mutex> hold(lock_);
  auto_repeat_ = repeat;
}

void CWmpPlayer::ProcessEvent(const MiraMessage& message) {
  switch (message.message) {
    // With repeat on, the thread is asked to seek to 0 and keep filling straight after the old
    // data's end. It then places a mark so the reported position returns to 0 when those bytes
    // play.
    case MIRA_MSG_WMP_LOOP:
      if (!GetAutoRepeat()) {
        Stop();
      } else {
        std::lock_guard<std::mutex> hold(lock_);
        if (end_of_data_ && feeding_) {  // the file again from its start, right after its end
          restart_pending_ = true;
          restart_continuous_ = true;
          restart_ms_ = 0;
          wake_.notify_all();
        }
      }
      break;
    case MIRA_MSG_WMP_END:
      // A full restart at 0, because the voice has already played all of its data.
      if (GetAutoRepeat()) {
        Stop();
        Start(0);
      } else {
        Stop();
      }
      break;
    case MIRA_MSG_WMP_TIME:
      if (playing_ && !paused_) wake_.notify_all();  // the thread hands the decoder its time again
      break;
    default: break;
  }
}

bool CWmpPlayer::WaitIdle(int timeout_ms) {
  std::unique_lock<std::mutex> lock(lock_);
  if (!thread_.joinable()) return true;
  // A pass already under way when this call is made raises rests_ to asked + 1. Only the rest
  // after that comes from a whole pass begun after the call.
  uint64_t asked = rests_;  // a whole pass after this call
  wake_.notify_all();
  return rest_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                        [&] { return rests_ > asked + 1 && resting_ && !restart_pending_; });
}

// --- the thread (everything below runs under lock_) ---

void CWmpPlayer::ThreadMain() {
  // The lock is held all the time except around decoder calls and the wait.
  std::unique_lock<std::mutex> lock(lock_);
  while (!stop_) {
    if (restart_pending_) {
      restart_pending_ = false;
      int64_t ms = restart_ms_;
      bool continuous = restart_continuous_;
      lock.unlock();
      // Seeking runs unlocked. If another restart was asked for meanwhile, this one's outcome is
      // dropped.
      bool sought = decoder_->Seek(ms);
      lock.lock();
      if (restart_pending_) continue;
      pending_.clear();
      pending_start_ = 0;
      decoded_ms_ = ms;
      // The first grant of decode time past the seek point.
      user_clock_ms_ = ms + kFirstGrantMs;
      end_of_data_ = loop_posted_ = false;
      if (continuous) marks_.push_back(Mark{written_, ms});
      // A failed seek is treated as the end of the data.
      if (!sought) AtEndOfData();
      rest_.notify_all();
      continue;
    }
    if (feeding_ && voice_ && !ended_) {
      Track();
      if (!end_of_data_) {
        if (Fill(lock)) continue;
      } else {
        WatchEnd();
      }
    }
    // Each rest is counted and announced for Start and WaitIdle. The thread then sleeps for
    // kPassMs or until woken.
    resting_ = true;
    ++rests_;
    rest_.notify_all();
    wake_.wait_for(lock, std::chrono::milliseconds(kPassMs));
    resting_ = false;
  }
}

void CWmpPlayer::Track() {
  if (!voice_ || !started_) return;
  uint32_t cursor = device_->get_position(device_->context, voice_);
  // The cursor's distance from last time, modulo the ring. With a ring of 1000, last 900 and
  // cursor 100, that is 200. This counts at most one lap between calls.
  played_ += (cursor + ring_bytes_ - last_cursor_) % ring_bytes_;
  last_cursor_ = cursor;
  if (written_ < played_) {  // the cursor overtook the data: go on right after it
    written_ = played_;
    write_offset_ = cursor;
  }
  while (marks_.size() > 1 && marks_[1].written <= played_) marks_.pop_front();
}

int64_t CWmpPlayer::PositionLocked() const {
  const Mark* mark = nullptr;
  for (const Mark& m : marks_)
    if (m.written <= played_) mark = &m;
  // For example, mark {52920, 0} with played_ 70560 at 176400 B/s gives 100 ms.
  return mark ? mark->time_ms + BytesToMs(played_ - mark->written) : 0;
}

void CWmpPlayer::WriteBytes(const uint8_t* data, uint32_t bytes) {
  // Null data writes silence.
  if (data) device_->write(device_->context, voice_, write_offset_, data, bytes);
  else device_->fill(device_->context, voice_, write_offset_, 0, bytes);
  write_offset_ = uint32_t((write_offset_ + uint64_t(bytes)) % ring_bytes_);
  written_ += bytes;
}

void CWmpPlayer::StartVoice() {
  // The cursor is read before play, so Track counts from where the voice starts.
  last_cursor_ = device_->get_position(device_->context, voice_);
  device_->play(device_->context, voice_, 1);
  started_ = true;
  rest_.notify_all();
}

// Returns whether anything was written or decoded. ThreadMain then runs again at once instead of
// resting.
bool CWmpPlayer::Fill(std::unique_lock<std::mutex>& lock) {
  bool did = false;
  int64_t free = int64_t(ring_bytes_) - (written_ - played_);
  // More time for the decoder once it has used what it had and the ring can take 0.1 s or more.
  if (started_ && user_clock_ms_ != INT64_MAX && decoded_ms_ >= user_clock_ms_ && BytesToMs(free) >= kLeastGrantMs)
    user_clock_ms_ += std::max(BytesToMs(free / 2), kLeastGrantMs);
  for (;;) {
    free = int64_t(ring_bytes_) - (written_ - played_);
    size_t have = pending_.size() - pending_start_;
    if (have > 0) {
      // For example, 10 free bytes with a block of 4 give 8. Less than one block free ends this
      // pass.
      uint32_t n = uint32_t(std::min<int64_t>(free, int64_t(have))) / format_.block_align * format_.block_align;
      if (n == 0) break;
      WriteBytes(pending_.data() + pending_start_, n);
      pending_start_ += n;
      did = true;
      // The voice starts once a quarter ring is written. With 529200 bytes that is 132300 bytes.
      if (!started_ && written_ >= ring_bytes_ / 4) StartVoice();
      continue;
    }
    pending_.clear();
    pending_start_ = 0;
    if (decoded_ms_ >= user_clock_ms_) break;
    std::vector<uint8_t> pcm;
    int64_t end_ms = decoded_ms_;
    lock.unlock();
    bool more = decoder_->Step(nullptr, [&](const uint8_t* data, size_t bytes, int64_t ms) {
      pcm.insert(pcm.end(), data, data + bytes);
      // end_ms is the time just past the last chunk decoded.
      end_ms = ms + BytesToMs(int64_t(bytes));
    });
    lock.lock();
    if (restart_pending_ || !feeding_ || stop_) return true;  // what was decoded is stale
    pending_ = std::move(pcm);
    decoded_ms_ = std::max(decoded_ms_, end_ms);
    did = true;
    if (!more && pending_.empty()) {
      AtEndOfData();
      return true;
    }
    if (!more) decoded_ms_ = INT64_MAX;  // write what is left, then the end
    if (!more) user_clock_ms_ = INT64_MAX;
  }
  if (decoded_ms_ == INT64_MAX && pending_.size() == pending_start_) AtEndOfData();
  return did;
}

void CWmpPlayer::AtEndOfData() {
  end_of_data_ = true;
  loop_posted_ = false;
  decoded_ms_ = user_clock_ms_ = 0;
  // The watch ranges cover the half ring just before the data's end, split in two where it wraps.
  // With a ring of 1000, w = 200 gives [0,200) and [700,1000), and w = 700 gives [200,700) twice.
  uint32_t w = write_offset_, s = ring_bytes_, half = s / 2;
  if (w < half) {
    watch_[0][0] = 0, watch_[0][1] = w;
    watch_[1][0] = w + half, watch_[1][1] = s;
  } else {
    watch_[0][0] = watch_[1][0] = w - half;
    watch_[0][1] = watch_[1][1] = w;
  }
  end_written_ = written_;
  // Data too short to fill a quarter ring starts the voice here.
  if (!started_) StartVoice();
  rest_.notify_all();
}

void CWmpPlayer::WatchEnd() {
  // The loop message is posted once, as soon as the cursor enters the last half ring. The main
  // thread's restart then has time to append the file again before the ring runs dry.
  if (auto_repeat_) {
    if (loop_posted_) return;
    uint32_t cursor = device_->get_position(device_->context, voice_);
    for (const auto& range : watch_) {
      if (cursor >= range[0] && cursor < range[1]) {
        loop_posted_ = true;
        window_.Post(MIRA_MSG_WMP_LOOP, handle_, 0);
        return;
      }
    }
    // Past the data without having been seen in the ranges (a pass came late): loop now.
    if (played_ >= end_written_) {
      loop_posted_ = true;
      window_.Post(MIRA_MSG_WMP_LOOP, handle_, 0);
    }
    return;
  }
  // After the data: silence, until the last sample has been heard.
  int64_t free = int64_t(ring_bytes_) - (written_ - played_);
  // Silence is written over played bytes, so the ring does not play old data again.
  if (free >= format_.block_align) WriteBytes(nullptr, uint32_t(free) / format_.block_align * format_.block_align);
  if (played_ >= end_written_) {
    // ended_ stops the thread from feeding this voice until the next Start.
    ended_ = true;
    window_.Post(MIRA_MSG_WMP_END, handle_, 0);
  }
}

}  // namespace mira::medialib
