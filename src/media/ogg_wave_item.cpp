/*
 * Decodes a game file to PCM through the media library's stream entry points and plays it as a
 * voice on the wave output. TOggStream adapts a library stream handle to TStream, and the item
 * owns the source stream, the decoded stream and the voice. Positions in milliseconds are
 * converted to and from byte offsets using the PCM format. The manager's Open builds the output on
 * the mixer's clock. Close removes the items before the output goes, because each item's
 * destructor uses it.
 */
#include "media/ogg_wave_item.h"

#include <algorithm>
#include <exception>

#include "common/cp932.h"
#include "common/error.h"
#include "data/file_manager.h"
#include "media/media_library.h"
#include "media/ogg_manager.h"
#include "platform/console.h"

namespace mira {

namespace {

const TMediaEntries& E() { return MediaLibrary().Entries(); }

}  // namespace

TOggStream::TOggStream(TStream* source, bool is_ogg) {
  // The constructor either ends with a handle and a format, or throws after deleting any half-made
  // handle.
  if (E().miraOggStrmanAdd) handle_ = E().miraOggStrmanAdd(source, is_ogg ? 1 : 0);
  if (!handle_ || !E().miraOggStrGetFormat || !E().miraOggStrGetFormat(handle_, &format_)) {
    if (handle_ && E().miraOggStrmanDel) E().miraOggStrmanDel(handle_);
    handle_ = 0;
    throw EDataError("サウンドデータが不正です");
  }
}

TOggStream::~TOggStream() {
  if (handle_ && E().miraOggStrmanDel) E().miraOggStrmanDel(handle_);
}

int64_t TOggStream::Read(void* buffer, int64_t count) {
  // A single call reads at most INT32_MAX bytes, so a larger request comes back short.
  if (count <= 0 || !E().miraOggStrRead) return 0;
  return E().miraOggStrRead(handle_, buffer, int32_t(std::min<int64_t>(count, INT32_MAX)));
}

int64_t TOggStream::GetSize() { return E().miraOggStrGetSize ? E().miraOggStrGetSize(handle_) : 0; }

int64_t TOggStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (!E().miraOggStrSetPos || !E().miraOggStrGetPos) return 0;
  // For example, Current with +100 at position 50 asks for 150. The target is clamped to between 0
  // and the size.
  if (origin == TSeekOrigin::Current) offset += E().miraOggStrGetPos(handle_);
  else if (origin == TSeekOrigin::End) offset += GetSize();
  return E().miraOggStrSetPos(handle_, int32_t(std::clamp<int64_t>(offset, 0, GetSize())));
}

int32_t TOggStream::LengthMs() const { return E().miraOggStrGetLen ? E().miraOggStrGetLen(handle_) : 0; }

TOggWaveItem::TOggWaveItem(TWaveOutManager& manager, std::unique_ptr<TStream> source, std::unique_ptr<TStream> pcm,
                           const MiraPcmFormat& format, int32_t length_ms)
    : manager_(manager), source_(std::move(source)), pcm_(std::move(pcm)), format_(format), length_ms_(length_ms) {
  // The voice reads the whole decoded stream, given its size.
  voice_ = Out().AddVoice(format_, pcm_.get(), pcm_->GetSize());
}

// The voice is removed before the pcm_ and source_ members it reads from are destroyed.
TOggWaveItem::~TOggWaveItem() { Out().RemoveVoice(voice_); }

TWavOut& TOggWaveItem::Out() { return manager_.Out(); }

int64_t TOggWaveItem::BytesPerSecond() const {
  // For example, 16-bit stereo at 44100 Hz gives 16 × 2 × 44100 / 8 = 176400 bytes per second.
  return int64_t(format_.bits_per_sample) * format_.channels * format_.samples_per_sec / 8;
}

// Maps -5000..0 to 0..256. For example, -2500 gives 2500 × 256 / 5000 = 128, and anything at -5000
// or below is silent.
int32_t TOggWaveItem::VoiceVolume(int32_t volume) { return (std::clamp(volume, -5000, 0) + 5000) * 256 / 5000; }

bool TOggWaveItem::GetAutoRepeat() { return Out().Loop(voice_); }
void TOggWaveItem::SetAutoRepeat(bool repeat) { Out().SetLoop(voice_, repeat); }

void TOggWaveItem::SetVol(int32_t volume) {
  volume_ = volume;
  Out().SetVolume(voice_, VoiceVolume(volume));
}

int32_t TOggWaveItem::GetPosition() {
  const int64_t rate = BytesPerSecond();
  if (rate <= 0) return 0;
  // The result is rounded to the nearest millisecond: 88200 bytes at 176400 bytes per second gives
  // 500 ms.
  return int32_t(std::min<int64_t>((Out().PositionBytes(voice_) * 1000 + rate / 2) / rate, INT32_MAX));
}

void TOggWaveItem::SetPosition(int32_t ms) {
  // The frame size is at least 1, so the division below is never by zero.
  const int64_t frame = std::max<int64_t>(1, int64_t(format_.channels) * format_.bits_per_sample / 8);
  const int64_t bytes = int64_t(std::max(0, ms)) * BytesPerSecond() / 1000;
  // The offset is rounded down to a whole frame. For example, at 176400 bytes per second, 7 ms is
  // 1234 bytes, which becomes 1232, a multiple of the 4-byte frame.
  Out().SetReadOffset(voice_, bytes / frame * frame);
  end_reported_ = false;
}

// A finished voice counts as not playing, even if the output still marks it as playing.
bool TOggWaveItem::IsPlaying() { return Out().Playing(voice_) && !paused_ && !Out().Finished(voice_); }

bool TOggWaveItem::IsEnd() {
  if (!Out().Finished(voice_)) return false;
  // A looping voice that has finished is restarted here and reports no end, so looping depends on
  // IsEnd being polled.
  if (Out().Loop(voice_)) {
    Out().Play(voice_);
    return false;
  }
  // Said once: the sound's end is one event, not one a frame.
  if (end_reported_) return false;
  end_reported_ = true;
  return true;
}

void TOggWaveItem::Play() {
  if (!manager_.Enabled()) {
    suspended = true;
    return;
  }
  // Clears end_reported_ so that the next end is reported again.
  Out().Play(voice_);
  paused_ = false;
  end_reported_ = false;
}

void TOggWaveItem::Pause() {
  Out().Pause(voice_);
  paused_ = true;
}

void TWaveOutManager::Open(platform::AudioMixer* mixer, int32_t delay_ms, bool feeder_thread) {
  // Any previous output and its items go first. The clock captures the mixer and reads 0 when
  // there is none.
  Close();
  out_ = std::make_unique<TWavOut>(delay_ms, [mixer] { return mixer ? mixer->ClockMs() : 0u; });
  out_->Open(mixer, feeder_thread);
}

void TWaveOutManager::Close() {
  // The items go first, because their destructors remove their voices from out_.
  Clear();
  out_.reset();
}

TDMediaItem* TWaveOutManager::AddItem(const std::string& file_name) {
  // Before Open there is no output: nullptr, with nothing logged.
  if (!out_) return nullptr;
  try {
    std::unique_ptr<TStream> source = VrFileManager().OpenContentStream(file_name);
    // The decoder keeps a plain pointer to the source, and both are moved into the same item.
    auto pcm = std::make_unique<TOggStream>(source.get(), EndsWithOgg(file_name));
    const MiraPcmFormat format = pcm->Format();
    const int32_t length = pcm->LengthMs();
    return Append(std::make_unique<TOggWaveItem>(*this, std::move(source), std::move(pcm), format, length));
  } catch (const std::exception& e) {
    // Errors of the file manager name the file; the decoder's do not.
    const std::string what = e.what();
    // The file name is added only when the message does not already contain it.
    ReportOnce(file_name, what.find(file_name) == std::string::npos ? file_name + ": " + what : what);
    return nullptr;
  }
}


TWaveOutManager& WaveOutManager() {
  // Created on the first call.
  static TWaveOutManager manager;
  return manager;
}

}  // namespace mira
