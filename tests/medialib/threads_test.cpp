// The refill thread beside the caller's thread and the device's: players made, moved, paused and
// deleted while passes run, and the library shut down with the thread running. Meant to be run
// under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "medialib/library_fixture.h"
#include "medialib/library_state.h"

namespace mira::test {
namespace {

TEST(RefillThread, PlayersComeAndGoWhilePassesRun) {
  platform::AudioMixer mixer;  // the wall clock, as a live device has
  std::string why;
  TempDir dir;
  auto sink = platform::WavFileSink::Create(mixer, dir / "out.wav", why);
  void* device = const_cast<MiraMixerApi*>(mixer.Api());
  ASSERT_EQ(miraInit(nullptr, nullptr, nullptr, &device, StreamSize, StreamRead, StreamPosition, StreamSeek, nullptr,
                     nullptr, 0),
            1);
  miraOggmanSetUseThread(1);

  // The device pulls the mix on its own thread, at about real time.
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    while (!stop) {
      sink->Render(441);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });

  std::string music = MakeOgg(Tone(4 * 44100, 2, 44100, 440), 2, 44100);
  std::string effect = MakeWav({}, PcmBytes(Ramp(5 * 44100, 2)));
  std::vector<std::unique_ptr<MemoryStream>> streams;
  std::vector<uint32_t> handles;
  for (int round = 0; round < 12; ++round) {
    streams.push_back(std::make_unique<MemoryStream>(MemoryStream{round % 2 ? music : effect}));
    uint32_t h = miraOggmanAdd(streams.back().get(), round % 2);
    ASSERT_NE(h, 0u);
    miraOggSetAutoRepeat(h, round % 3 == 0);
    ASSERT_EQ(miraOggPlay(h), 1);
    handles.push_back(h);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    miraOggSetPosition(handles[size_t(round) / 2], round * 150);
    miraOggSetVol(h, -round * 100);
    if (round % 4 == 3) {
      miraOggPause(handles[size_t(round) - 1]);
      miraOggmanDel(handles[size_t(round) - 2]);
      EXPECT_EQ(miraOggIsEnd(handles[size_t(round) - 2]), 1);
    }
    EXPECT_GE(miraOggGetPosition(h), 0);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_GT(miraOggGetWritePos(handles.back()), 0) << "the thread refills";
  miraFinal();  // with the thread and players running
  stop = true;
  audio.join();
  EXPECT_EQ(mixer.VoiceCount(), 0) << "every voice was given back";
}

// The library's threads post window messages to the caller's sink: every message arrives, each
// thread's in its own order; without a sink nothing is posted.
TEST(CallerMessages, PostedFromThreadsReachTheSink) {
  struct Received {
    std::mutex lock;
    std::vector<MiraMessage> messages;
  } received;
  MiraMessageSink sink{&received, [](void* c, uint32_t message, uint32_t wparam, uint32_t lparam) {
                         auto* r = static_cast<Received*>(c);
                         std::lock_guard<std::mutex> hold(r->lock);
                         r->messages.push_back({0, message, wparam, lparam});
                       }};
  MiraMessageSink* window = nullptr;
  ASSERT_EQ(miraInit(&window, nullptr, nullptr, nullptr, StreamSize, StreamRead, StreamPosition, StreamSeek, nullptr,
                     nullptr, 0),
            1);
  medialib::PostCallerMessage(MIRA_MSG_WMP_END, 1, 0);  // the caller has no sink yet
  window = &sink;  // read at each post, like the window handle it stands for
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (uint32_t i = 0; i < 100; ++i) medialib::PostCallerMessage(MIRA_MSG_WMP_TIME, t, i);
    });
  for (std::thread& t : threads) t.join();
  miraFinal();
  medialib::PostCallerMessage(MIRA_MSG_WMP_LOOP, 9, 9);  // after miraFinal: nowhere
  ASSERT_EQ(received.messages.size(), 400u);
  uint32_t next[4] = {};
  for (const MiraMessage& m : received.messages) {
    EXPECT_EQ(m.message, uint32_t(MIRA_MSG_WMP_TIME));
    EXPECT_EQ(m.lparam, next[m.wparam]++);
  }
}

}  // namespace
}  // namespace mira::test
