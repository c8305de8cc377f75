/*
 * Plays one video. Open builds the decoder, a 24-bit bitmap header with its front buffer, an
 * optional one-second ring voice, and a decoding thread. Under lock_, the thread decodes ahead
 * into a frame queue and a pending PCM block, feeds the voice by following its play cursor, and
 * posts a completion message once the clock passes the decoded end. The main thread moves due
 * frames into front_, reading the position as base_position_ plus the clock time since
 * base_clock_. Each seek bumps generation_ so that data decoded before it is dropped, and frame
 * buffers are reused through spare_.
 */
#include "medialib/video_player.h"

#include <algorithm>

#include "common/cp932.h"

namespace mira::medialib {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Milliseconds since the first call, used as the clock when there is no device.
uint32_t SteadyMs() {
  static const SteadyClock::time_point start = SteadyClock::now();
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count());
}

}  // namespace

CVideo::CVideo(bool grab, const MiraMixerApi* device, CallerWindow window)
    : grab_(grab), device_(device), window_(window), paused_(grab) {}

CVideo::~CVideo() { CloseMedia(); }

void CVideo::Open(const std::string& name, void* stream, const StreamCallbacks& callbacks) {
  name_ = name;
  stream_ = stream;
  callbacks_ = callbacks;
  // The extension is looked at in lower case; the path is opened as given (host names keep case).
  VideoSourceKind kind = VideoSourceOf(LowerCase(name));
  auto input = std::make_unique<AvInput>();
  bool opened = kind.from_stream ? input->OpenStream(stream, callbacks, kind.format) : input->OpenPath(name, kind.format);
  // A failed open leaves decoder_ null, and every other method then acts as if there were no
  // media. No thread is started.
  if (!opened) return;
  auto decoder = std::make_unique<AvDecoder>(std::move(input));
  if (!decoder->Open(true, true)) return;
  width_ = decoder->Width();
  height_ = decoder->Height();
  if (decoder->HasVideo()) {
    info_ = MiraBitmapInfo{};
    info_.size = 40;
    info_.width = width_;
    info_.height = height_;  // positive: rows bottom-up
    info_.planes = 1;
    info_.bit_count = 24;
    // For example, a stride of 960 and a height of 240 give 230400 bytes.
    info_.size_image = uint32_t(decoder->Stride()) * uint32_t(height_);
    front_.assign(info_.size_image, 0);
    // dc_ points into front_. TakeFrameLocked swaps front_ and then points dc_.bits at it again.
    dc_ = MiraVideoDC{&info_, front_.data(), decoder->Stride()};
  }
  decoder_ = std::move(decoder);
  OpenVoice();
  StartThread();
}

void CVideo::OpenVoice() {
  if (!device_ || !decoder_->HasAudio()) return;
  const MiraPcmFormat& f = decoder_->AudioFormat();
  // One second rounded down to whole blocks. At 22050 Hz mono 8-bit this is 22050 bytes.
  ring_bytes_ = f.avg_bytes_per_sec / f.block_align * f.block_align;  // one second
  voice_ = device_->create_voice(device_->context, &f, ring_bytes_);
  // Without a voice the video plays silently, and DecodeStep stops asking for audio.
  if (!voice_) return;
  device_->set_volume(device_->context, voice_, volume_);
  device_->set_pan(device_->context, voice_, pan_);
}

void CVideo::StartThread() {
  stop_ = false;
  // The thread uses this object, so CloseMedia, which the destructor calls, must join it before
  // any member goes.
  thread_ = std::thread([this] { ThreadMain(); });
}

void CVideo::StopThread() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // stop_ is set under the lock so the thread, which tests it under the lock, cannot miss the
    // wake between its test and its wait.
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void CVideo::CloseMedia() {
  StopThread();  // nothing touches the decoder or the voice after this
  if (voice_ && device_) device_->destroy_voice(device_->context, voice_);
  voice_ = 0;
  decoder_.reset();
  std::lock_guard<std::mutex> hold(lock_);
  ClearQueueLocked();
  running_ = false;
  decoded_end_ = false;
  seek_pending_ = false;
  // The next Play after reopening rebuilds the voice's contents from the start.
  audio_restart_ = true;
}

int64_t CVideo::ClockMs() const { return device_ ? device_->clock_ms(device_->context) : SteadyMs(); }

int64_t CVideo::PositionLocked() const {
  if (!running_) return base_position_;
  // The 32-bit unsigned difference stays right across clock wraparound. A base of 0xFFFFFFF0 and a
  // clock of 0x10 give 32 ms.
  return base_position_ + int64_t(uint32_t(ClockMs()) - uint32_t(base_clock_));
}

// Until decoding has ended, the end is unbounded, so CheckComplete cannot fire.
int64_t CVideo::EndMsLocked() const { return decoded_end_ ? data_end_ms_ : INT64_MAX; }

void CVideo::ClearQueueLocked() {
  for (VideoFrame& f : frames_) spare_.push_back(std::move(f.bits));
  frames_.clear();
  pending_ = Pending{};
  // The pool is capped at kFramesMax buffers.
  if (spare_.size() > size_t(kFramesMax)) spare_.resize(kFramesMax);
}

void CVideo::SeekLocked(int64_t ms) {
  ClearQueueLocked();
  // A DecodeStep already running compares generations and throws its results away.
  ++generation_;
  seek_pending_ = true;
  seek_ms_ = ms;
  decoded_end_ = false;
  complete_posted_ = false;
  audio_restart_ = true;
  // Stops the voice so that samples from before the seek are not heard.
  if (voice_) device_->stop(device_->context, voice_);
  wake_.notify_all();
}

// --- the decoding thread ---

void CVideo::ThreadMain() {
  // The thread holds lock_ at all times except while the decoder seeks or decodes.
  std::unique_lock<std::mutex> lock(lock_);
  std::vector<std::vector<uint8_t>> local_spares;  // the thread's own, taken under the lock
  // The decoder takes buffers only from local_spares, which are filled from spare_ under the lock.
  // The decoder therefore never touches spare_ while the lock is released.
  decoder_->SetBufferSource([&local_spares] {
    if (local_spares.empty()) return std::vector<uint8_t>{};
    std::vector<uint8_t> b = std::move(local_spares.back());
    local_spares.pop_back();
    return b;
  });
  while (!stop_) {
    if (seek_pending_) {
      seek_pending_ = false;
      int64_t ms = seek_ms_;
      // The seek runs without the lock so the main thread is not blocked meanwhile.
      lock.unlock();
      bool sought = decoder_->Seek(ms);
      lock.lock();
      // A failed seek marks the end, unless a newer seek has arrived, which the next pass handles.
      if (!sought && !seek_pending_) decoded_end_ = true;
      continue;
    }
    FeedAudio();
    // The thread keeps at most two buffers of its own.
    while (local_spares.size() < 2 && !spare_.empty()) {
      local_spares.push_back(std::move(spare_.back()));
      spare_.pop_back();
    }
    if (DecodeStep(lock)) continue;
    CheckComplete();
    resting_ = true;
    ++rests_;
    ready_.notify_all();
    // The wait lasts at most 10 ms, so audio is fed and completion is checked even when nobody
    // wakes the thread.
    wake_.wait_for(lock, std::chrono::milliseconds(10));
    resting_ = false;
  }
  decoder_->SetBufferSource(nullptr);
}

bool CVideo::DecodeStep(std::unique_lock<std::mutex>& lock) {
  bool want_frames = decoder_->HasVideo() && frames_.size() < size_t(kFramesAhead);
  // Audio is wanted while less than half a ring's worth is pending.
  bool want_audio = voice_ && pending_.Size() < ring_bytes_ / 2;
  // Frames are never dropped once decoded (which ones are shown must not depend on timing), so
  // reading stops at a full queue even when the sound would like more.
  bool room = frames_.size() < size_t(kFramesMax);
  if (decoded_end_ || !room || !(want_frames || want_audio)) return false;
  // The generation is taken before unlocking, so a seek during Step can be detected afterwards.
  uint64_t generation = generation_;
  lock.unlock();
  std::vector<VideoFrame> frames;
  std::vector<uint8_t> pcm;
  int64_t pcm_ms = 0, pcm_end_ms = 0;
  const MiraPcmFormat& f = decoder_->AudioFormat();
  bool more = decoder_->Step([&](VideoFrame&& frame) { frames.push_back(std::move(frame)); },
                             [&](const uint8_t* data, size_t bytes, int64_t ms) {
                               if (pcm.empty()) pcm_ms = ms;
                               pcm.insert(pcm.end(), data, data + bytes);
                               // The end time of the collected audio. 4410 bytes starting at 1000
                               // ms at 176400 B/s end at 1025 ms. The max with 1 avoids a division
                               // by zero.
                               pcm_end_ms = ms + int64_t(bytes) * 1000 / std::max<uint32_t>(f.avg_bytes_per_sec, 1);
                             });
  lock.lock();
  if (generation != generation_) return true;  // a seek came meanwhile: this data is stale
  for (VideoFrame& frame : frames) {
    // data_end_ms_ grows to the end of the latest frame, which is its start plus one frame's
    // duration.
    data_end_ms_ = std::max(data_end_ms_, frame.pts_ms + decoder_->FrameMs());
    frames_.push_back(std::move(frame));
  }
  if (!pcm.empty() && voice_) {
    data_end_ms_ = std::max(data_end_ms_, pcm_end_ms);
    // A new pending block takes its time from its first sample only when nothing is pending;
    // otherwise the data is appended.
    if (pending_.Size() == 0) pending_ = Pending{{}, 0, pcm_ms};
    pending_.bytes.insert(pending_.bytes.end(), pcm.begin(), pcm.end());
  }
  // The decoder has no more data, so the end is now known.
  if (!more) decoded_end_ = true;
  ready_.notify_all();
  return true;
}

void CVideo::FeedAudio() {
  if (!voice_ || !running_) return;
  if (audio_restart_) {
    RestartAudio();
    return;
  }
  uint32_t cursor = device_->get_position(device_->context, voice_);
  // The bytes played since the last call follow from the cursor's advance modulo the ring. With a
  // ring of 176400, a move from 170000 to 2000 is 8400 bytes.
  played_ += (cursor + ring_bytes_ - last_cursor_) % ring_bytes_;
  last_cursor_ = cursor;
  if (written_ < played_) {  // the cursor overtook the data: go on right after it
    written_ = played_;
    write_offset_ = cursor;
  }
  // A tenth of the ring stays unwritten ahead of the cursor. With a ring of 176400 and 100000
  // bytes unplayed, the space is 58760.
  int64_t margin = ring_bytes_ / 10;
  int64_t space = int64_t(ring_bytes_) - margin - (written_ - played_);
  if (space > 0) WriteAudio(uint32_t(space));
}

void CVideo::RestartAudio() {
  const MiraPcmFormat& f = decoder_->AudioFormat();
  int64_t position = PositionLocked();
  if (pending_.Size() > 0 && pending_.pts_ms < position) {
    // Pending audio older than the clock is dropped in whole blocks. Being 100 ms late at 176400
    // B/s with 4-byte blocks drops 17640 bytes.
    size_t drop = size_t((position - pending_.pts_ms) * f.avg_bytes_per_sec / 1000) / f.block_align * f.block_align;
    drop = std::min(drop, pending_.Size());
    pending_.start += drop;
    pending_.pts_ms += int64_t(drop) * 1000 / f.avg_bytes_per_sec;
  }
  // audio_restart_ stays set, so the next FeedAudio tries again.
  if (pending_.Size() == 0 && !decoded_end_) return;  // the samples for now are still to come
  void* c = device_->context;
  device_->stop(c, voice_);
  device_->set_position(c, voice_, 0);
  // Fills the whole ring with zero bytes, then writes from offset 0 on.
  device_->fill(c, voice_, 0, 0, ring_bytes_);
  write_offset_ = last_cursor_ = 0;
  written_ = played_ = 0;
  // Fills the ring up to the margin before playing.
  WriteAudio(ring_bytes_ - ring_bytes_ / 10);
  device_->play(c, voice_, 1);
  audio_restart_ = false;
}

void CVideo::WriteAudio(uint32_t space) {
  const MiraPcmFormat& f = decoder_->AudioFormat();
  // Writes are kept to whole blocks.
  space = space / f.block_align * f.block_align;
  uint32_t n = uint32_t(std::min<size_t>(space, pending_.Size()));
  if (n > 0) {
    device_->write(device_->context, voice_, write_offset_, pending_.bytes.data() + pending_.start, n);
    pending_.start += n;
    pending_.pts_ms += int64_t(n) * 1000 / f.avg_bytes_per_sec;
    // The consumed part is erased only after more than half the block has been used, so that
    // erasing happens less often.
    if (pending_.start > pending_.bytes.size() / 2) {
      pending_.bytes.erase(pending_.bytes.begin(), pending_.bytes.begin() + ptrdiff_t(pending_.start));
      pending_.start = 0;
    }
  } else if (decoded_end_) {
    n = space;  // after the data: silence, so that old samples are not heard again
    device_->fill(device_->context, voice_, write_offset_, 0, n);
  }
  // The write offset wraps modulo the ring.
  write_offset_ = (write_offset_ + n) % ring_bytes_;
  written_ += n;
}

void CVideo::CheckComplete() {
  // The message is posted once per run. Play and every seek clear complete_posted_.
  if (!running_ || complete_posted_ || !decoded_end_ || PositionLocked() < EndMsLocked()) return;
  complete_posted_ = true;
  // The handle goes in lparam, which the manager uses to find this video.
  window_.Post(MIRA_MSG_VIDEO_EVENT, 0, handle_);
}

// --- the main thread's side ---

bool CVideo::TakeFrameLocked(std::unique_lock<std::mutex>& lock) {
  if (!decoder_ || !decoder_->HasVideo() || !thread_.joinable()) return false;
  auto deadline = SteadyClock::now() + std::chrono::milliseconds(kFrameWaitMs);
  for (;;) {
    int64_t position = PositionLocked();
    // Frames already overtaken by a later due frame are recycled, so the latest due frame stays at
    // the front.
    while (frames_.size() >= 2 && frames_[1].pts_ms <= position) {
      spare_.push_back(std::move(frames_.front().bits));
      frames_.pop_front();
      wake_.notify_all();
    }
    bool late = SteadyClock::now() >= deadline;
    if (!frames_.empty()) {
      bool due = frames_[0].pts_ms <= position;
      // The frame for now is known once a later one (or the end) is there.
      bool settled = frames_.size() >= 2 || decoded_end_ || late;
      // A frame that is not yet due is also shown when front_pts_ is negative, so a first picture
      // appears early.
      if ((due && settled) || (!due && front_pts_ < 0)) {
        // The swap puts the old front buffer into the queue entry, which then goes to spare_ for
        // reuse.
        front_.swap(frames_[0].bits);
        front_pts_ = frames_[0].pts_ms;
        spare_.push_back(std::move(frames_[0].bits));
        frames_.pop_front();
        dc_.bits = front_.data();
        wake_.notify_all();
        return true;
      }
      if (!due) return false;  // the next frame lies ahead
    } else if (decoded_end_ && !seek_pending_) {
      return false;
    }
    if (late) return false;
    // Waits for the thread to signal new data, up to the deadline.
    ready_.wait_until(lock, deadline);
  }
}

bool CVideo::GetDIBInfo(void** info, void** bits) {
  if (!decoder_ || !decoder_->HasVideo()) return false;
  {
    std::unique_lock<std::mutex> lock(lock_);
    // Takes the frame for now, if there is one, before the pointers are handed out.
    TakeFrameLocked(lock);
  }
  if (info) *info = &info_;
  if (bits) *bits = front_.data();
  return true;
}

const MiraVideoDC* CVideo::GetDC() {
  if (!decoder_ || !decoder_->HasVideo()) return nullptr;
  {
    std::unique_lock<std::mutex> lock(lock_);
    TakeFrameLocked(lock);
  }
  // NeedPaint compares handed_pts_ with front_pts_ to tell whether the caller has an older frame.
  handed_pts_ = front_pts_;
  return &dc_;
}

bool CVideo::NeedPaint() {
  if (!visible || !decoder_ || !decoder_->HasVideo()) return false;
  std::unique_lock<std::mutex> lock(lock_);
  TakeFrameLocked(lock);
  return front_pts_ != handed_pts_;
}

bool CVideo::WaitIdle(int timeout_ms) {
  std::unique_lock<std::mutex> lock(lock_);
  if (!thread_.joinable()) return true;
  uint64_t asked = rests_;  // a whole pass after this call
  wake_.notify_all();
  return ready_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                         [&] { return rests_ > asked + 1 && resting_ && !seek_pending_; });
}

int32_t CVideo::Play() {
  // A video that is already playing and not paused answers 0.
  if (!decoder_ || (playing_ && !paused_)) return 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    running_ = true;
    // The clock restarts from now, while base_position_ keeps the position already reached.
    base_clock_ = ClockMs();
    complete_posted_ = false;
    audio_restart_ = true;
  }
  wake_.notify_all();
  paused_ = false;
  started_ = true;
  playing_ = true;
  return 1;
}

int32_t CVideo::Pause() {
  if (!decoder_ || paused_) return 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Freezes the position the clock had reached.
    base_position_ = PositionLocked();
    if (running_ && voice_) SeekLocked(base_position_);  // the samples already in the voice are lost
    running_ = false;
  }
  paused_ = true;
  return 1;
}

bool CVideo::IsEnd() {
  PollEnd();
  // A video that was never started is not at its end (it may have been made paused).
  return !decoder_ || (started_ && !playing_);
}

void CVideo::PollEnd() {
  if (!decoder_ || !thread_.joinable()) return;
  std::unique_lock<std::mutex> lock(lock_);
  // The clock has reached what is decoded: the end is known once the thread has read further (or
  // to the end), so that when the end is seen does not depend on the thread's pace.
  auto deadline = SteadyClock::now() + std::chrono::milliseconds(kFrameWaitMs);
  while (running_ && !decoded_end_ && !seek_pending_ && PositionLocked() >= data_end_ms_ &&
         frames_.size() < size_t(kFramesMax) && SteadyClock::now() < deadline) {
    wake_.notify_all();
    ready_.wait_until(lock, deadline);
  }
  // Checked after the wait, so an end that has now been reached posts its message.
  CheckComplete();
}

int32_t CVideo::GetLen() const {
  if (!decoder_) return 0;
  // The container's duration comes first. Otherwise the length is known only once decoding has
  // ended.
  if (decoder_->DurationMs() > 0) return int32_t(std::min<int64_t>(decoder_->DurationMs(), INT32_MAX));
  std::lock_guard<std::mutex> hold(lock_);
  return decoded_end_ ? int32_t(std::min<int64_t>(data_end_ms_, INT32_MAX)) : 0;
}

int32_t CVideo::GetPosition() {
  if (!decoder_) return 0;
  PollEnd();
  int64_t length = GetLen();
  std::lock_guard<std::mutex> hold(lock_);
  int64_t p = std::max<int64_t>(PositionLocked(), 0);
  // The position never goes past the known length.
  return int32_t(length > 0 ? std::min(p, length) : std::min<int64_t>(p, INT32_MAX));
}

void CVideo::SetPosition(int32_t ms) {
  if (!decoder_) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // A negative position is taken as 0.
    SeekLocked(std::max(ms, 0));
    base_position_ = std::max(ms, 0);
    base_clock_ = ClockMs();
  }
  // playing_ is set even after an end, so IsEnd turns false again.
  playing_ = true;
}

void CVideo::ProcessEvent(const MiraMessage& message) {
  if (message.message != MIRA_MSG_VIDEO_EVENT || message.lparam != handle_ || !decoder_) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // An event from before the last seek is stale: that end was never reached.
    if (!complete_posted_ || !decoded_end_) return;
  }
  if (auto_repeat) {
    // Repeat is a seek to 0. running_ is unchanged, so playback goes on.
    SetPosition(0);
    return;
  }
  playing_ = false;
  std::lock_guard<std::mutex> hold(lock_);
  // The frozen position is no later than the decoded end.
  base_position_ = std::min(PositionLocked(), data_end_ms_);
  running_ = false;
  if (voice_) device_->stop(device_->context, voice_);
}

// Without a voice this reports 0, though the set value is kept for Resume.
int32_t CVideo::GetVol() const { return voice_ ? volume_ : 0; }
void CVideo::SetVol(int32_t volume) {
  // The volume is clamped to -10000..0.
  volume_ = std::clamp(volume, -10000, 0);
  if (voice_) device_->set_volume(device_->context, voice_, volume_);
}
int32_t CVideo::GetPan() const { return voice_ ? pan_ : 0; }
void CVideo::SetPan(int32_t pan) {
  pan_ = std::clamp(pan, -10000, 10000);
  if (voice_) device_->set_pan(device_->context, voice_, pan_);
}

void CVideo::Suspend() {
  if (!decoder_ || suspended_) return;
  // The position is kept only for a video that has been started.
  if (started_) kept_position_ = GetPosition();
  // Closes the decoder, the voice and the thread. Resume reopens them from the kept name, stream
  // and callbacks.
  CloseMedia();
  suspended_ = true;
}

void CVideo::Resume() {
  if (!suspended_) return;
  suspended_ = false;
  Open(name_, stream_, callbacks_);
  if (!decoder_) return;
  SetVol(volume_);
  SetPan(pan_);
  if (!started_) return;
  // A clip shorter than the margin starts again from 0 rather than before its start.
  int64_t position = std::clamp<int64_t>(std::min<int64_t>(kept_position_, GetLen() - kResumeMarginMs), 0, INT32_MAX);
  bool was_playing = playing_;
  SetPosition(int32_t(position));
  // SetPosition always sets playing_, so the earlier value is put back and a stopped video stays
  // stopped.
  playing_ = was_playing;
  // CloseMedia cleared running_, so the clock is restarted only for a video that was playing and
  // not paused.
  if (!paused_ && playing_) {
    std::lock_guard<std::mutex> hold(lock_);
    running_ = true;
    base_clock_ = ClockMs();
  }
}

}  // namespace mira::medialib
