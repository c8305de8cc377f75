// The library initialised on a mixer of the test's own (handed over as the caller's sound device)
// that renders offline into a WAV file, with the refill passes driven by the test: one pass per
// 50 ms rendered, so that every run hears exactly the same samples.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

#include "medialib/mira_exports.h"
#include "medialib/sound_files.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_sinks.h"
#include "support/temp_dir.h"

namespace mira::test {

// The caller's main window: what the library's threads post, kept for the test to hand back.
struct PostedMessages {
  std::mutex lock;
  std::vector<MiraMessage> list;
  static void Post(void* context, uint32_t message, uint32_t wparam, uint32_t lparam) {
    auto* self = static_cast<PostedMessages*>(context);
    std::lock_guard<std::mutex> hold(self->lock);
    self->list.push_back(MiraMessage{0, message, wparam, lparam});
  }
  std::vector<MiraMessage> Take() {
    std::lock_guard<std::mutex> hold(lock);
    return std::exchange(list, {});
  }
};

class LibraryTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kPassFrames = 2205;  // 50 ms at 44.1 kHz

  void SetUp() override {
    std::string why;
    sink_ = platform::WavFileSink::Create(mixer_, dir_ / "out.wav", why);
    ASSERT_TRUE(sink_) << why;
    device_ = const_cast<MiraMixerApi*>(mixer_.Api());
    Init();
  }
  void Init() {
    ASSERT_EQ(miraInit(&window_, &panel_, nullptr, &device_, StreamSize, StreamRead, StreamPosition, StreamSeek,
                       nullptr, nullptr, 0),
              1);
    miraOggmanSetUseThread(0);
  }
  void TearDown() override { miraFinal(); }

  MemoryStream* Stream(std::string bytes) {
    streams_.push_back(std::make_unique<MemoryStream>(MemoryStream{std::move(bytes)}));
    return streams_.back().get();
  }
  uint32_t AddSound(std::string bytes, bool ogg = false) { return miraOggmanAdd(Stream(std::move(bytes)), ogg); }
  uint32_t AddWav(const std::vector<int16_t>& samples, uint16_t channels = 2, uint32_t rate = 44100) {
    WavLayout layout;
    layout.channels = channels;
    layout.rate = rate;
    return AddSound(MakeWav(layout, PcmBytes(samples)));
  }
  // Renders `passes` times 50 ms, each followed by a refill pass; the frames as interleaved samples.
  std::vector<int16_t> Render(int passes) {
    std::vector<int16_t> out;
    for (int i = 0; i < passes; ++i) {
      sink_->Render(kPassFrames, &out);
      miraOggmanUpdate();
    }
    return out;
  }

  TempDir dir_;
  platform::AudioMixer mixer_{platform::AudioMixer::Clock::kRendered};
  std::unique_ptr<platform::WavFileSink> sink_;
  void* device_ = nullptr;
  PostedMessages posted_;
  MiraMessageSink window_record_{&posted_, &PostedMessages::Post};
  const MiraMessageSink* window_ = &window_record_;
  uint32_t panel_ = 2;
  std::vector<std::unique_ptr<MemoryStream>> streams_;
};

}  // namespace mira::test
