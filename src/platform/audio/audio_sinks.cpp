/*
 * Implements the three sinks. The SDL sink opens the default device in the mixer's format and lets
 * SDL's audio thread call Mix through a callback. The null sink runs a thread of its own that
 * wakes every 10 ms and pulls as many frames as the wall clock says are due since it started. The
 * WAV sink writes a header with zero sizes at creation, appends each rendered block, and rewrites
 * the header with the real sizes on Close or destruction.
 */
#include "platform/audio/audio_sinks.h"

#include <algorithm>
#include <bit>
#include <thread>  // std::chrono (the whole <chrono> does not build with the CP932 execution character set)

#ifdef MIRA_HAVE_SDL
#include <SDL2/SDL.h>
#endif

namespace mira::platform {

// Samples and header fields are written as they lie in memory, which is little-endian only on such
// hosts.
static_assert(std::endian::native == std::endian::little, "the WAV sink writes samples as they lie in memory");

#ifdef MIRA_HAVE_SDL
namespace {

class SdlAudioSink final : public AudioSink {
 public:
  SdlAudioSink(SDL_AudioDeviceID device) : device_(device) {}
  ~SdlAudioSink() override {
    SDL_CloseAudioDevice(device_);  // returns once no callback runs any more
    // The device is closed before the subsystem is shut down, so no callback can reach the mixer
    // afterwards.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // SDL was started for this sink alone (a library used by a program without SDL): all of it goes.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }

 private:
  SDL_AudioDeviceID device_;
};

void SdlCallback(void* mixer, Uint8* stream, int len) {
  // SDL gives a length in bytes; 2 channels of 2 bytes make 4 per frame, so 4096 bytes are 1024
  // frames.
  static_cast<AudioMixer*>(mixer)->Mix(reinterpret_cast<int16_t*>(stream), uint32_t(len) / 4);
}

}  // namespace

std::unique_ptr<AudioSink> OpenSdlAudioSink(AudioMixer& mixer, std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = int(AudioMixer::kRate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  // The device buffer, in sample frames per callback.
  want.samples = 1024;
  want.callback = SdlCallback;
  want.userdata = &mixer;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the card takes.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    why = SDL_GetError();
    // Undoes the subsystem start on failure, so a failed open leaves SDL's audio subsystem as it
    // was.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // Unpausing the device starts the callbacks, so Mix begins to be called from here on.
  SDL_PauseAudioDevice(device, 0);
  return std::make_unique<SdlAudioSink>(device);
}
#else
std::unique_ptr<AudioSink> OpenSdlAudioSink(AudioMixer&, std::string& why) {
  why = "built without SDL2";
  return nullptr;
}
#endif

NullAudioSink::NullAudioSink(AudioMixer& mixer) : mixer_(mixer), thread_([this] { Run(); }) {}

NullAudioSink::~NullAudioSink() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void NullAudioSink::Run() {
  using Clock = std::chrono::steady_clock;
  // 4410 frames of 2 samples, so a long stall is caught up in pieces of at most 100 ms.
  std::vector<int16_t> block(AudioMixer::kRate / 10 * 2);  // up to 100 ms a pass
  const Clock::time_point start = Clock::now();
  uint64_t pulled = 0;
  std::unique_lock lock(mutex_);
  // wait_for returns true only once stop_ is set; each 10 ms timeout runs one catch-up pass.
  while (!wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop_; })) {
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    // Frames due since the start: 10000 µs gives 441 frames. Counting from a fixed start keeps
    // rounding from piling up.
    uint64_t due = uint64_t(elapsed) * AudioMixer::kRate / 1000000;
    while (pulled < due) {
      uint32_t n = uint32_t(std::min<uint64_t>(due - pulled, block.size() / 2));
      mixer_.Mix(block.data(), n);
      pulled += n;
    }
  }
}

std::unique_ptr<WavFileSink> WavFileSink::Create(AudioMixer& mixer, const std::string& host_path, std::string& why) {
  std::ofstream file(host_path, std::ios::binary | std::ios::trunc);
  if (!file) {
    why = "cannot write " + host_path;
    return nullptr;
  }
  std::unique_ptr<WavFileSink> sink(new WavFileSink(mixer, std::move(file)));
  // A header with zero sizes goes first, so the samples land after its 44 bytes.
  sink->WriteHeader();
  return sink;
}

void WavFileSink::WriteHeader() {
  auto put32 = [this](uint32_t v) { file_.write(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [this](uint16_t v) { file_.write(reinterpret_cast<const char*>(&v), 2); };
  // Sizes past 4 GiB cannot be told; the header then says as much as fits.
  uint32_t data = uint32_t(std::min<uint64_t>(frames_ * 4, 0xffffffffu - 36));
  file_.seekp(0);
  file_.write("RIFF", 4);
  // The RIFF size is 36 + data: one second is 176400 data bytes, giving 176436.
  put32(36 + data);
  file_.write("WAVEfmt ", 8);
  put32(16);
  put16(1);
  put16(2);
  put32(AudioMixer::kRate);
  // The byte rate is 44100 * 4 = 176400, followed by a block align of 4 bytes per frame.
  put32(AudioMixer::kRate * 4);
  put16(4);
  put16(16);
  file_.write("data", 4);
  put32(data);
  // Back to the end so that later renders append.
  file_.seekp(0, std::ios::end);
}

void WavFileSink::Render(uint32_t frames, std::vector<int16_t>* copy) {
  block_.resize(size_t(frames) * 2);
  mixer_.Mix(block_.data(), frames);
  // After Close the mix still runs and voices still advance, but nothing more is written.
  if (file_.is_open()) {
    file_.write(reinterpret_cast<const char*>(block_.data()), std::streamsize(block_.size() * 2));
    frames_ += frames;
  }
  if (copy) copy->insert(copy->end(), block_.begin(), block_.end());
}

void WavFileSink::Close() {
  if (!file_.is_open()) return;
  WriteHeader();
  file_.close();
}

}  // namespace mira::platform
