/*
 * Implements the mixer. Voices live in a table of kMaxVoices slots made once, and each is handed
 * out as a number that packs a generation above the slot index, so a number kept after its voice
 * was destroyed finds nothing. Every voice operation and Mix take the one mutex, and writers hold
 * it only to copy into a voice's ring, wrapping at its end. Mix sums each playing voice and each
 * source into a 32-bit accumulator in chunks of kChunk frames, then saturates to 16 bits. A voice
 * takes a direct path when its format matches the output and a resampling path otherwise; the C
 * table built in the constructor forwards every function to these methods.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mira::platform {

namespace {

// A voice number keeps slot + 1 in the low 11 bits and the generation in the 21 bits above, so
// slot 0 in generation 1 gives (1 << 11) | 1 = 2049.
constexpr uint32_t kSlotBits = 11;  // slot + 1 in the low bits of a voice number, never 0
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
// Slot + 1 runs up to 1024 and must fit under the 11-bit mask of 2047.
static_assert(AudioMixer::kMaxVoices < kSlotMask);

// Sums past 16 bits are clipped rather than wrapped: two full-scale voices adding to 65534 come
// out as 32767.
int16_t Saturate(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }

// The C interface's functions: each forwards to the mixer held as context.
AudioMixer& M(void* c) { return *static_cast<AudioMixer*>(c); }
// A null format gives 0, the number that is never a voice.
uint32_t ApiCreate(void* c, const MiraPcmFormat* f, uint32_t bytes) { return f ? M(c).CreateVoice(*f, bytes) : 0; }
void ApiDestroy(void* c, uint32_t v) { M(c).DestroyVoice(v); }
int32_t ApiWrite(void* c, uint32_t v, uint32_t off, const void* d, uint32_t n) { return M(c).Write(v, off, d, n); }
int32_t ApiFill(void* c, uint32_t v, uint32_t off, uint8_t b, uint32_t n) { return M(c).Fill(v, off, b, n); }
// Any nonzero looping value means looping.
int32_t ApiPlay(void* c, uint32_t v, int32_t looping) { return M(c).Play(v, looping != 0); }
int32_t ApiStop(void* c, uint32_t v) { return M(c).Stop(v); }
int32_t ApiStatus(void* c, uint32_t v) { return M(c).Status(v); }
uint32_t ApiPosition(void* c, uint32_t v) { return M(c).Position(v); }
int32_t ApiSetPosition(void* c, uint32_t v, uint32_t p) { return M(c).SetPosition(v, p); }
int32_t ApiSetVolume(void* c, uint32_t v, int32_t vol) { return M(c).SetVolume(v, vol); }
int32_t ApiSetPan(void* c, uint32_t v, int32_t pan) { return M(c).SetPan(v, pan); }
uint32_t ApiClock(void* c) { return M(c).ClockMs(); }

}  // namespace

// The wall clock counts from here, because start_ is taken when the mixer is built.
AudioMixer::AudioMixer(Clock clock) : voices_(kMaxVoices), clock_(clock) {
  api_ = {MIRA_MIXER_API_VERSION, sizeof(MiraMixerApi), this, ApiCreate, ApiDestroy, ApiWrite, ApiFill,
          ApiPlay, ApiStop, ApiStatus, ApiPosition, ApiSetPosition, ApiSetVolume, ApiSetPan, ApiClock};
}

// Only format tag 1 (PCM) passes; block_align and avg_bytes_per_sec are not checked, and the frame
// size is worked out from channels and bits.
bool AudioMixer::Playable(const MiraPcmFormat& f) {
  return f.format_tag == 1 && (f.channels == 1 || f.channels == 2) && (f.bits_per_sample == 8 || f.bits_per_sample == 16) &&
         f.samples_per_sec >= 1000 && f.samples_per_sec <= 192000;
}

double AudioMixer::LevelFactor(int32_t hundredths_db) {
  if (hundredths_db <= -10000) return 0.0;
  // Levels above 0 are treated as 0, so a voice is never amplified: -2000 gives 0.1 and -600 gives
  // about 0.501.
  return std::pow(10.0, std::min(hundredths_db, 0) / 2000.0);
}

void AudioMixer::UpdateGains(Voice& v) {
  // A pan attenuates only the side it turns away from.
  double level = LevelFactor(v.volume);
  // A positive pan lowers only the left side: pan 2000 gives a left factor of 0.1 and a right
  // factor of 1.0.
  double left = level * (v.pan > 0 ? LevelFactor(-v.pan) : 1.0);
  double right = level * (v.pan < 0 ? LevelFactor(v.pan) : 1.0);
  // Gains are Q16, so unity is 65536 and a volume of -600 gives about 32845.
  v.gain_left = int32_t(std::lround(left * 65536.0));
  v.gain_right = int32_t(std::lround(right * 65536.0));
}

uint32_t AudioMixer::CreateVoice(const MiraPcmFormat& format, uint32_t bytes) {
  if (!Playable(format)) return 0;
  // The frame size in bytes, for example 4 for 16-bit stereo.
  uint32_t block = uint32_t(format.channels) * format.bits_per_sample / 8;
  // The ring must hold whole frames: with 4-byte frames, 10 bytes is refused.
  if (bytes == 0 || bytes % block != 0) return 0;
  // Allocated before the lock: the mix never waits for an allocation.
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[bytes]);
  if (!data) return 0;
  // Eight-bit samples are unsigned and centred on 0x80, so that is their silence.
  std::memset(data.get(), format.bits_per_sample == 8 ? 0x80 : 0, bytes);
  std::lock_guard lock(mutex_);
  for (uint32_t slot = 0; slot < kMaxVoices; ++slot) {
    Voice& v = voices_[slot];
    if (v.in_use) continue;
    // The slot is reset but keeps its generation, so a number from its last life still fails in
    // Find.
    uint32_t generation = v.generation;
    v = Voice{};
    v.generation = generation;
    v.data = std::move(data);
    v.bytes = bytes;
    v.frames = bytes / block;
    v.channels = format.channels;
    v.bits = format.bits_per_sample;
    v.block = block;
    // Source frames per output frame in 32.32: 22050 Hz gives 0x80000000 (half a frame), and 44100
    // Hz gives exactly 1 << 32, which the direct mix path needs.
    v.step = (uint64_t(format.samples_per_sec) << 32) / kRate;
    v.in_use = true;
    return (generation << kSlotBits) | (slot + 1);
  }
  // No free slot. The buffer was declared before the lock, so it is freed only after the lock is
  // given back.
  return 0;
}

AudioMixer::Voice* AudioMixer::Find(uint32_t voice) {
  // Voice 0 gives slot 0xffffffff here, which fails the range check.
  uint32_t slot = (voice & kSlotMask) - 1;
  if (slot >= kMaxVoices) return nullptr;
  Voice& v = voices_[slot];
  return v.in_use && v.generation == voice >> kSlotBits ? &v : nullptr;
}

const AudioMixer::Voice* AudioMixer::Find(uint32_t voice) const { return const_cast<AudioMixer*>(this)->Find(voice); }

void AudioMixer::DestroyVoice(uint32_t voice) {
  // Declared before the lock guard, so it is destroyed after the lock is released and the mix
  // never waits on a free.
  std::unique_ptr<uint8_t[]> data;  // freed after the lock is given back
  std::lock_guard lock(mutex_);
  Voice* v = Find(voice);
  if (!v) return;
  data = std::move(v->data);
  v->in_use = false;
  v->playing = false;
  // The generation wraps within its 21 bits and skips 0, so a slot's number comes back only after
  // 2^21 - 1 destructions of that slot.
  v->generation = (v->generation + 1) & ((1u << (32 - kSlotBits)) - 1);
  if (v->generation == 0) v->generation = 1;
}

// Needs offset < v.bytes and bytes <= v.bytes, so the copy splits at most once: a 100-byte ring,
// offset 90 and 20 bytes write 10 bytes at 90 and then 10 at 0.
void AudioMixer::CopyIntoRing(Voice& v, uint32_t offset, const uint8_t* data, int fill, uint32_t bytes) {
  while (bytes > 0) {
    uint32_t n = std::min(bytes, v.bytes - offset);
    if (data) {
      std::memcpy(v.data.get() + offset, data, n);
      data += n;
    } else {
      std::memset(v.data.get() + offset, fill, n);
    }
    bytes -= n;
    offset = 0;
  }
}

bool AudioMixer::Write(uint32_t voice, uint32_t offset, const void* data, uint32_t bytes) {
  std::lock_guard lock(mutex_);
  Voice* v = Find(voice);
  // These checks give CopyIntoRing its preconditions.
  if (!v || !data || offset >= v->bytes || bytes > v->bytes) return false;
  CopyIntoRing(*v, offset, static_cast<const uint8_t*>(data), 0, bytes);
  return true;
}

bool AudioMixer::Fill(uint32_t voice, uint32_t offset, uint8_t value, uint32_t bytes) {
  std::lock_guard lock(mutex_);
  Voice* v = Find(voice);
  if (!v || offset >= v->bytes || bytes > v->bytes) return false;
  CopyIntoRing(*v, offset, nullptr, value, bytes);
  return true;
}

bool AudioMixer::Play(uint32_t voice, bool looping) {
  std::lock_guard lock(mutex_);
  Voice* v = Find(voice);
  if (!v) return false;
  // The cursor is left where it is, so Play after Stop resumes from the same frame.
  v->playing = true;
  v->looping = looping;
  return true;
}

bool AudioMixer::Stop(uint32_t voice) {
  std::lock_guard lock(mutex_);
  Voice* v = Find(voice);
  if (!v) return false;
  v->playing = false;
  return true;
}

int AudioMixer::Status(uint32_t voice) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(voice);
  if (!v) return -1;
  // The looping bit is reported only while the voice plays.
  return (v->playing ? MIRA_VOICE_PLAYING : 0) | (v->playing && v->looping ? MIRA_VOICE_LOOPING : 0);
}

uint32_t AudioMixer::Position(uint32_t voice) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(voice);
  // The fractional part of the position is dropped, so the answer always lies on a frame boundary.
  return v ? uint32_t(v->position >> 32) * v->block : 0;
}

bool AudioMixer::SetPosition(uint32_t voice, uint32_t play_cursor) {
  std::lock_guard lock(mutex_);
  Voice* v = Find(voice);
  if (!v || play_cursor >= v->bytes) return false;
  // The cursor is rounded down to a frame and the fraction cleared: with 4-byte frames, 10 becomes
  // frame 2.
  v->position = uint64_t(play_cursor / v->block) << 32;
  return true;
}

bool AudioMixer::SetVolume(uint32_t voice, int32_t volume) {
  std::lock_guard lock(mutex_);
  Voice* v = Find(voice);
  if (!v) return false;
  v->volume = std::clamp(volume, -10000, 0);
  UpdateGains(*v);
  return true;
}

bool AudioMixer::SetPan(uint32_t voice, int32_t pan) {
  std::lock_guard lock(mutex_);
  Voice* v = Find(voice);
  if (!v) return false;
  v->pan = std::clamp(pan, -10000, 10000);
  UpdateGains(*v);
  return true;
}

uint32_t AudioMixer::ClockMs() const {
  // The rendered clock is frames mixed times 1000 / 44100, so 44100 frames make 1000 ms; the
  // counter is atomic, so this read takes no lock.
  if (clock_ == Clock::kRendered) return uint32_t(frames_mixed_.load() * 1000 / kRate);
  auto elapsed = std::chrono::steady_clock::now() - start_;
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

int AudioMixer::VoiceCount() const {
  std::lock_guard lock(mutex_);
  return int(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.in_use; }));
}

// Takes the first empty slot.
bool AudioMixer::AddSource(Source* source) {
  std::lock_guard lock(mutex_);
  for (Source*& slot : sources_)
    if (!slot) {
      slot = source;
      return true;
    }
  return false;
}

void AudioMixer::RemoveSource(Source* source) {
  std::lock_guard lock(mutex_);
  // Because Mix holds the same mutex, once this returns no call into the source is running or can
  // begin.
  std::replace(sources_.begin(), sources_.end(), source, static_cast<Source*>(nullptr));
}

void AudioMixer::Mix(int16_t* out, uint32_t frames) {
  std::lock_guard lock(mutex_);
  for (uint32_t done = 0; done < frames;) {
    // The accumulator holds kChunk frames, so 2500 frames are mixed as 1024, 1024 and 452.
    uint32_t n = std::min(kChunk, frames - done);
    std::fill_n(acc_.begin(), n * 2, 0);
    for (Voice& v : voices_) {
      if (v.in_use && v.playing) MixVoice(v, acc_.data(), n);
    }
    for (Source* source : sources_)
      if (source) source->MixInto(acc_.data(), n);
    for (uint32_t i = 0; i < n * 2; ++i) out[done * 2 + i] = Saturate(acc_[i]);
    done += n;
  }
  // Counted once the whole request is done, so the rendered clock advances by whole callbacks.
  frames_mixed_ += frames;
}

void AudioMixer::MixVoice(Voice& v, int32_t* acc, uint32_t frames) {
  // The direct path needs a unity rate, 16-bit stereo and no fractional position. A fraction left
  // by MixAny sends the voice to MixAny.
  if (v.step == 1ull << 32 && v.bits == 16 && v.channels == 2 && (v.position & 0xffffffffu) == 0) {
    MixStereo16(v, acc, frames);
  } else {
    MixAny(v, acc, frames);
  }
}

// The common case (the device's own format) as straight runs up to the ring's end.
void AudioMixer::MixStereo16(Voice& v, int32_t* acc, uint32_t frames) {
  uint32_t frame = uint32_t(v.position >> 32);
  const int32_t gl = v.gain_left, gr = v.gain_right;
  for (uint32_t done = 0; done < frames && v.playing;) {
    // A span stops at the ring's end so that wrapping is handled between spans.
    uint32_t span = std::min(frames - done, v.frames - frame);
    // With both gains at 0, nothing is added but the position still advances.
    if (gl != 0 || gr != 0) {
      const int16_t* src = reinterpret_cast<const int16_t*>(v.data.get()) + size_t(frame) * 2;
      int32_t* dst = acc + size_t(done) * 2;
      for (uint32_t i = 0; i < span; ++i) {
        // The product fits in int32, since 32767 * 65536 = 2147418112.
        dst[2 * i] += (src[2 * i] * gl) >> 16;
        dst[2 * i + 1] += (src[2 * i + 1] * gr) >> 16;
      }
    }
    done += span;
    frame += span;
    if (frame == v.frames) {
      frame = 0;
      // At the ring's end, a voice that is not looping stops with its cursor at 0, and the rest of
      // this chunk stays silent.
      v.playing = v.looping;
    }
  }
  v.position = uint64_t(frame) << 32;
}

// Any other format: 8-bit samples centred, mono to both sides, other rates by linear
// interpolation between neighbouring frames (the next one across the loop point when looping).
void AudioMixer::MixAny(Voice& v, int32_t* acc, uint32_t frames) {
  // Eight-bit samples are centred and scaled to 16-bit range: 255 becomes 127 * 256 = 32512.
  auto sample = [&v](uint32_t frame, uint32_t channel) -> int32_t {
    const uint8_t* p = v.data.get() + size_t(frame) * v.block;
    if (v.bits == 8) return (int32_t(p[channel]) - 128) * 256;
    int16_t s;
    std::memcpy(&s, p + channel * 2, 2);
    return s;
  };
  const uint64_t end = uint64_t(v.frames) << 32;
  for (uint32_t i = 0; i < frames; ++i) {
    uint32_t frame = uint32_t(v.position >> 32);
    // Only the top 16 bits of the fraction are used as the interpolation weight.
    int32_t frac = int32_t((v.position >> 16) & 0xffff);
    // On the last frame, a looping voice interpolates toward frame 0; otherwise it repeats the
    // last frame.
    uint32_t next = frame + 1 < v.frames ? frame + 1 : (v.looping ? 0 : frame);
    // Mono reads channel 0 for both sides.
    uint32_t right_channel = v.channels == 2 ? 1 : 0;
    int32_t l0 = sample(frame, 0), l1 = sample(next, 0);
    int32_t r0 = sample(frame, right_channel), r1 = sample(next, right_channel);
    // Linear interpolation: l0 = 1000, l1 = 2000 and frac = 0x8000 give 1500.
    int32_t l = l0 + int32_t((int64_t(l1 - l0) * frac) >> 16);
    int32_t r = r0 + int32_t((int64_t(r1 - r0) * frac) >> 16);
    // Done in 64 bits because a full-scale sample times a gain of 65536 can reach the int32 limit.
    acc[2 * i] += int32_t((int64_t(l) * v.gain_left) >> 16);
    acc[2 * i + 1] += int32_t((int64_t(r) * v.gain_right) >> 16);
    v.position += v.step;
    if (v.position >= end) {
      if (!v.looping) {
        // Stopping and resetting to 0 here matches the direct path's behaviour at the ring's end.
        v.playing = false;
        v.position = 0;
        return;
      }
      v.position -= end;
      // When one step is larger than the ring, a single subtraction is not enough: a 1-frame ring
      // at 192 kHz steps about 4.35 frames per output frame.
      if (v.position >= end) v.position %= end;  // a ring shorter than one step
    }
  }
}

}  // namespace mira::platform
