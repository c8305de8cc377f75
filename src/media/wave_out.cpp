/*
 * Mixes PCM voices into stereo blocks and serves them through a ring queue as one source of the
 * process mixer. Voices are added with a stream and size, then steered by Play, Pause, SetVolume,
 * SetReadOffset and SetLoop under voices_mutex_. FeedOnce mixes a block under voices_mutex_ and
 * copies it into the queue under queue_mutex_; MixInto drains the queue, filling it itself when no
 * feeder thread runs. Finished and PositionBytes set the clock against each voice's last mix time
 * to allow for audio still queued.
 */
#include "media/wave_out.h"

#include <algorithm>
#include <cstring>

#include "data/stream.h"

namespace mira {

namespace {

// Sums in 32 bits and clamps, so loud voices clip instead of wrapping.
int16_t AddSaturated(int16_t a, int32_t b) { return int16_t(std::clamp(int32_t(a) + b, -32768, 32767)); }

int32_t SampleAt(const uint8_t* p, uint16_t bits) {
  // 8-bit samples are unsigned around 128, so 255 becomes 32512 and 0 becomes -32768; 16-bit
  // samples are little-endian signed.
  if (bits == 8) return (int32_t(*p) - 128) * 256;
  return int16_t(uint16_t(p[0] | p[1] << 8));
}

// The source formats the table converts: 44.1 or 22.05 kHz, 8 or 16 bits, mono or stereo.
bool Convertible(const MiraPcmFormat& f) {
  return f.format_tag == 1 && (f.samples_per_sec == 44100 || f.samples_per_sec == 22050) &&
         (f.bits_per_sample == 8 || f.bits_per_sample == 16) && (f.channels == 1 || f.channels == 2);
}

// At least 1, so the divisions in MixVoice never divide by zero; 16-bit stereo gives 4.
uint32_t FrameBytes(const MiraPcmFormat& f) { return std::max<uint32_t>(1, uint32_t(f.channels) * f.bits_per_sample / 8); }

}  // namespace

// The block frame count is kept even so that a 22.05 kHz voice fills it exactly with doubled
// frames: 100 ms gives 4410, and 25 ms gives 1102.
TWavOut::TWavOut(int32_t delay_ms, std::function<uint32_t()> clock_ms)
    : delay_(std::clamp(delay_ms, 10, 1000)),
      block_frames_(uint32_t(delay_) * kRate / 1000 & ~1u),
      clock_ms_(std::move(clock_ms)),
      block_(size_t(block_frames_) * 2),
      queue_((size_t(block_frames_) * 2 + platform::AudioMixer::kChunk) * 2) {}

int64_t TWavOut::BytesOf(const MiraPcmFormat& f, int64_t ms) {
  // Rounded to the nearest byte: for 16-bit stereo at 44100 Hz, 100 ms gives 141124000 / 8000,
  // which is 17640.
  return (int64_t(f.bits_per_sample) * ms * f.channels * f.samples_per_sec + 4000) / 8000;
}

void TWavOut::Open(platform::AudioMixer* mixer, bool feeder_thread) {
  Close();
  threaded_ = feeder_thread;  // set before the mix can call in
  stop_ = false;
  // If joining fails, mixer_ stays null and no feeder starts, so Close has nothing to undo.
  if (!mixer || !mixer->AddSource(this)) return;
  mixer_ = mixer;
  if (threaded_) feeder_ = std::thread([this] { Feeder(); });
}

void TWavOut::Close() {
  // The feeder stops before the source leaves the mixer; stop_ is set under wake_mutex_ so that
  // the waiting feeder cannot miss it.
  if (feeder_.joinable()) {
    {
      std::lock_guard lock(wake_mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    feeder_.join();
  }
  if (mixer_) mixer_->RemoveSource(this);
  mixer_ = nullptr;
}

TWavBuffer* TWavOut::AddVoice(const MiraPcmFormat& format, TStream* source, int64_t size) {
  auto v = std::make_unique<TWavBuffer>();
  v->format = format;
  v->source = source;
  v->size = std::max<int64_t>(size, 0);
  v->scratch.resize(size_t(block_frames_) * 4);  // one block of the widest source frames
  std::lock_guard lock(voices_mutex_);
  voices_.push_back(std::move(v));
  return voices_.back().get();
}

void TWavOut::RemoveVoice(TWavBuffer* voice) {
  std::unique_ptr<TWavBuffer> gone;  // freed after the lock is given back
  std::lock_guard lock(voices_mutex_);
  auto it = std::find_if(voices_.begin(), voices_.end(), [voice](const auto& v) { return v.get() == voice; });
  if (it == voices_.end()) return;
  gone = std::move(*it);
  voices_.erase(it);
}

void TWavOut::Play(TWavBuffer* v) {
  std::lock_guard lock(voices_mutex_);
  v->playing = true;
  v->paused = false;
  // Clearing exhausted lets a voice that ran dry be mixed again from its current read offset.
  v->exhausted = false;
}

void TWavOut::Pause(TWavBuffer* v) {
  std::lock_guard lock(voices_mutex_);
  v->paused = true;
}

void TWavOut::SetVolume(TWavBuffer* v, int32_t volume) {
  std::lock_guard lock(voices_mutex_);
  v->volume = std::clamp(volume, 0, 256);
}

void TWavOut::SetReadOffset(TWavBuffer* v, int64_t offset) {
  std::lock_guard lock(voices_mutex_);
  v->read_offset = std::clamp<int64_t>(offset, 0, v->size);
}

void TWavOut::SetLoop(TWavBuffer* v, bool loop) {
  std::lock_guard lock(voices_mutex_);
  v->loop = loop;
}

bool TWavOut::Loop(const TWavBuffer* v) const {
  std::lock_guard lock(voices_mutex_);
  return v->loop;
}

bool TWavOut::Playing(const TWavBuffer* v) const {
  std::lock_guard lock(voices_mutex_);
  return v->playing;
}

bool TWavOut::Finished(const TWavBuffer* v) const {
  std::lock_guard lock(voices_mutex_);
  // Two delays plus 10 ms after the last mix cover the up to two blocks queued ahead.
  return v->exhausted && int64_t(clock_ms_()) - int64_t(v->last_mix_ms) > 2 * int64_t(delay_) + 10;
}

int64_t TWavOut::PositionBytes(const TWavBuffer* v) const {
  std::lock_guard lock(voices_mutex_);
  const int64_t elapsed = int64_t(clock_ms_()) - int64_t(v->last_mix_ms);
  // With no mix for two delays, nothing of the voice is still queued. Example at 16-bit stereo
  // 44.1 kHz, delay 100 and elapsed 40: offset - 17640 + 7056.
  if (elapsed > 2 * int64_t(delay_)) return v->read_offset;
  // Two blocks are queued ahead of the listener: back by one delay, on by the time since.
  return std::clamp<int64_t>(v->read_offset - BytesOf(v->format, delay_) + BytesOf(v->format, elapsed), 0, v->size);
}

uint32_t TWavOut::ReadSource(TWavBuffer& v, uint32_t wanted) {
  uint32_t total = 0;
  v.source->SetPosition(v.read_offset);
  while (wanted > 0) {
    if (v.read_offset >= v.size) {
      // A looping voice wraps to the start; a zero size stops the loop from spinning.
      if (!v.loop || v.size == 0) break;
      v.read_offset = 0;
      v.source->SetPosition(0);
    }
    const int64_t n = v.source->Read(v.scratch.data() + total, std::min<int64_t>(wanted, v.size - v.read_offset));
    if (n <= 0) {  // the stream gives less than it said it holds: its end is here
      // The shrunken size sends the next pass into the end branch, which wraps or breaks.
      v.size = v.read_offset;
      continue;
    }
    total += uint32_t(n);
    wanted -= uint32_t(n);
    v.read_offset += n;
  }
  return total;
}

void TWavOut::MixVoice(TWavBuffer& v, int16_t* block) {
  const MiraPcmFormat& f = v.format;
  const bool half_rate = f.samples_per_sec == 22050;
  const uint32_t align = FrameBytes(f);
  // A 22.05 kHz voice reads half a block of frames, and each is written twice below.
  const uint32_t got = ReadSource(v, (half_rate ? block_frames_ / 2 : block_frames_) * align);
  // A looping voice never runs dry (the original stopped one whose end met a block's end).
  v.exhausted = !v.loop && v.read_offset >= v.size;
  v.last_mix_ms = clock_ms_();
  if (!Convertible(f)) return;  // read and timed, but heard as nothing
  const uint32_t repeat = half_rate ? 2 : 1;
  const uint32_t step = f.bits_per_sample / 8;
  for (uint32_t i = 0; i < got / align; ++i) {
    const uint8_t* p = v.scratch.data() + size_t(i) * align;
    int32_t left = SampleAt(p, f.bits_per_sample);
    int32_t right = f.channels == 2 ? SampleAt(p + step, f.bits_per_sample) : left;
    // Volumes 255 and 256 pass unscaled; at 128, a sample of 1000 becomes 500.
    if (v.volume < 255) {
      left = left * v.volume / 256;
      right = right * v.volume / 256;
    }
    for (uint32_t r = 0; r < repeat; ++r) {
      int16_t* out = block + 2 * size_t(i * repeat + r);
      out[0] = AddSaturated(out[0], left);
      out[1] = AddSaturated(out[1], right);
    }
  }
}

bool TWavOut::AnyActive() const {
  return std::any_of(voices_.begin(), voices_.end(), [](const auto& v) { return v->playing && !v->paused && !v->exhausted; });
}

bool TWavOut::MixBlock(int16_t* block) {
  // Silenced first, so a false return still leaves valid silence.
  std::fill_n(block, size_t(block_frames_) * 2, int16_t(0));
  if (!AnyActive()) return false;
  for (auto& v : voices_)
    if (v->playing && !v->paused && !v->exhausted) MixVoice(*v, block);
  return true;
}

bool TWavOut::FeedOnce() {
  std::lock_guard voices(voices_mutex_);
  if (!AnyActive()) return false;
  // The capacity is in frames; a feeder thread keeps at most two blocks ahead, while mixing on
  // demand may fill the whole ring.
  const size_t capacity = queue_.size() / 2;
  {
    std::lock_guard queue(queue_mutex_);
    if (queue_count_ + block_frames_ > (threaded_ ? 2 * size_t(block_frames_) : capacity)) return false;
  }
  // Mixing runs without queue_mutex_, so MixInto waits only for the copy; here the lock order is
  // voices_mutex_, then queue_mutex_.
  MixBlock(block_.data());
  std::lock_guard queue(queue_mutex_);
  for (size_t i = 0; i < block_frames_; ++i) {
    const size_t at = (queue_read_ + queue_count_ + i) % capacity;
    queue_[2 * at] = block_[2 * i];
    queue_[2 * at + 1] = block_[2 * i + 1];
  }
  queue_count_ += block_frames_;
  return true;
}

void TWavOut::Feeder() {
  std::unique_lock lock(wake_mutex_);
  while (!stop_) {
    // Wakes every delay/4 ms (at least 1), or at once when Close sets stop_, then adds up to two
    // blocks with wake_mutex_ released.
    wake_.wait_for(lock, std::chrono::milliseconds(std::max(1, delay_ / 4)), [this] { return stop_; });
    if (stop_) break;
    lock.unlock();
    for (int i = 0; i < 2 && FeedOnce(); ++i) {
    }
    lock.lock();
  }
}

void TWavOut::MixInto(int32_t* acc, uint32_t frames) {
  if (!threaded_) {
    // Rendered by the game clock: the blocks this mix needs are made now, on the caller's thread.
    for (;;) {
      {
        std::lock_guard queue(queue_mutex_);
        // Feeds until the queue covers the request or FeedOnce adds nothing.
        if (queue_count_ >= frames) break;
      }
      if (!FeedOnce()) break;
    }
  }
  std::lock_guard queue(queue_mutex_);
  const size_t capacity = queue_.size() / 2;
  // When fewer frames are queued, only those are added, and the rest of acc is left as it was.
  const size_t n = std::min<size_t>(frames, queue_count_);
  for (size_t i = 0; i < n; ++i) {
    const size_t at = (queue_read_ + i) % capacity;
    acc[2 * i] += queue_[2 * at];
    acc[2 * i + 1] += queue_[2 * at + 1];
  }
  queue_read_ = (queue_read_ + n) % capacity;
  queue_count_ -= n;
}

}  // namespace mira
