// The library's window messages on their way back: posted from any thread, handed to the engine
// each names on the main thread in the order they came, bounded while nobody drains them.
#include "media/media_events.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace mira {
namespace {

struct Handled {
  std::string engine;
  uint32_t message, wparam, lparam;
  bool operator==(const Handled&) const = default;
};
std::vector<Handled> g_handled;
TMediaEvents* g_repost = nullptr;  // a handler that posts again, as a library may

int32_t Wmp(const MiraMessage* m) {
  g_handled.push_back({"wmp", m->message, m->wparam, m->lparam});
  if (g_repost) g_repost->Post(MIRA_MSG_WMP_TIME, m->wparam, m->lparam + 1);
  return 1;
}
int32_t Video(const MiraMessage* m) {
  g_handled.push_back({"video", m->message, m->wparam, m->lparam});
  return 1;
}

TMediaEntries Entries() {
  TMediaEntries e;
  e.miraWmpmanProcessEvent = Wmp;
  e.miraVidmanProcessEvent = Video;
  return e;
}

class MediaEvents : public ::testing::Test {
 protected:
  void SetUp() override { g_handled.clear(); }
  void TearDown() override { g_repost = nullptr; }
  TMediaEvents events;
};

TEST_F(MediaEvents, EachGoesToItsEngineInTheOrderPosted) {
  const MiraMessageSink* sink = events.Sink();
  sink->post(sink->context, MIRA_MSG_WMP_TIME, 1, 0);
  sink->post(sink->context, MIRA_MSG_VIDEO_EVENT, 0, 2);
  sink->post(sink->context, 0x7E, 0, 0);  // not one of the library's
  sink->post(sink->context, MIRA_MSG_WMP_LOOP, 3, 0);
  sink->post(sink->context, MIRA_MSG_WMP_END, 4, 0);
  events.Dispatch(Entries());
  const std::vector<Handled> expected = {{"wmp", 0x683, 1, 0}, {"video", 0x682, 0, 2}, {"wmp", 0x680, 3, 0},
                                         {"wmp", 0x681, 4, 0}};
  EXPECT_EQ(g_handled, expected);
  events.Dispatch(Entries());  // each is handed over once
  EXPECT_EQ(g_handled.size(), expected.size());
}

TEST_F(MediaEvents, PostedFromManyThreadsNoneIsLostOrReordered) {
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < 4; ++t)
    threads.emplace_back([this, t] {
      for (uint32_t i = 0; i < 500; ++i) events.Post(MIRA_MSG_WMP_TIME, t, i);
    });
  // The main thread drains while they post.
  while (g_handled.size() < 2000) {
    events.Dispatch(Entries());
    std::this_thread::yield();
  }
  for (std::thread& t : threads) t.join();
  events.Dispatch(Entries());
  ASSERT_EQ(g_handled.size(), 2000u);
  uint32_t next[4] = {};
  for (const Handled& h : g_handled) EXPECT_EQ(h.lparam, next[h.wparam]++);
}

TEST_F(MediaEvents, APostDuringHandlingWaitsForTheNextFrame) {
  g_repost = &events;
  events.Post(MIRA_MSG_WMP_END, 7, 0);
  events.Dispatch(Entries());
  EXPECT_EQ(g_handled.size(), 1u);
  EXPECT_EQ(events.Waiting(), 1u);
  g_repost = nullptr;
  events.Dispatch(Entries());
  EXPECT_EQ(g_handled.back(), (Handled{"wmp", 0x683, 7, 1}));
}

TEST_F(MediaEvents, UndrainedTheQueueStopsGrowingAndMissingEntriesLetMessagesGo) {
  for (size_t i = 0; i < TMediaEvents::kMaxWaiting + 10; ++i) events.Post(MIRA_MSG_VIDEO_EVENT, 0, uint32_t(i));
  EXPECT_EQ(events.Waiting(), TMediaEvents::kMaxWaiting);
  EXPECT_EQ(events.Dropped(), 10u);
  events.Dispatch(TMediaEntries{});  // a library without the event exports
  EXPECT_TRUE(g_handled.empty());
  EXPECT_EQ(events.Waiting(), 0u);
  events.Post(MIRA_MSG_VIDEO_EVENT, 0, 1);
  events.Dispatch(Entries());
  EXPECT_EQ(g_handled.size(), 1u);
}

}  // namespace
}  // namespace mira
