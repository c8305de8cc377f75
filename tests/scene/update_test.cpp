// The event queue, the update pass, scrapping and deferred deletion.
#include <gtest/gtest.h>

#include "scene_fixture.h"

namespace mira::test {
namespace {

// Walks one queue through its uses. FindPendingEvent looks entries up by target and by the last
// PostEvent argument. An entry with a nonzero RunMark counts as started: NextEventToRun skips it,
// and each removal call drops a different subset.
TEST(TimerList, QueueOperations) {
  TMiraBaseList scene(8, 8);
  TMiraObject* a = scene.New<TMiraControl>();
  TMiraObject* b = scene.New<TMiraControl>();
  TTimerList q;
  q.PostEvent(a, "ha", {"1", "2"}, 36);
  q.PostEvent(b, "hb", {}, 36);
  q.PostEvent(a, "ha2", {}, 113);
  // FindPendingEvent gives the index of the first entry with that target and kind, or -1 when
  // there is none, as for b with kind 113.
  EXPECT_EQ(q.FindPendingEvent(a, 36), 0);
  EXPECT_EQ(q.FindPendingEvent(b, 36), 1);
  EXPECT_EQ(q.FindPendingEvent(b, 113), -1);
  EXPECT_EQ(q.NextEventToRun()->Handler, "ha");
  // Marks on entries 0 and 1 make them started, so the next entry to run moves on to index 2,
  // "ha2".
  q[0].RunMark = 5;
  q[1].RunMark = 6;
  EXPECT_EQ(q.NextEventToRun()->Handler, "ha2");
  EXPECT_EQ(q.FindPendingEvent(a, 36), 0);  // started entries still count
  // RemoveEventsOf deletes a's waiting "ha2". It keeps the started "ha" and only clears its
  // Target, which leaves "ha" and "hb".
  q.RemoveEventsOf(a);                      // only the waiting one goes
  ASSERT_EQ(q.Count(), 2);
  EXPECT_EQ(q[0].Target, nullptr);  // the running one forgets its object
  EXPECT_EQ(q[0].Handler, "ha");
  // Both remaining entries are started, so nothing is left to run.
  EXPECT_EQ(q.NextEventToRun(), nullptr);
  // Drops "hb", the entry with mark 6, and leaves the started "ha".
  q.RemoveEventsWithMark(6);
  EXPECT_EQ(q.Count(), 1);
  q.PostEvent(b, "x", {}, 1);
  // Removes "ha", which has mark 5, and keeps "x", which has not started.
  q.RemoveStartedEvents();
  ASSERT_EQ(q.Count(), 1);
  EXPECT_EQ(q[0].Handler, "x");
}

TEST(TimerList, FreedObjectsTakeTheirWaitingEventsAlong) {
  TMiraBaseList scene(8, 8);
  TMiraControl* a = scene.New<TMiraControl>();
  a->SetStrProp(PR_ONMOUSEIN, "in");
  a->PostEvent(PR_ONMOUSEIN);
  a->PostEvent(PR_ONMOUSEIN);
  // With the third argument set, this post returns false while two events of that kind are already
  // waiting.
  EXPECT_FALSE(a->PostEvent(PR_ONMOUSEIN, {}, true));
  // A kind with no handler string is not posted.
  EXPECT_FALSE(a->PostEvent(PR_ONMOUSEOUT));  // no handler
  // Marking the first entry as started means Free keeps it with a null target, while the second,
  // still waiting, goes with the object: one entry is left.
  scene.EventQueue[0].RunMark = 1;
  scene.Free(a);
  ASSERT_EQ(scene.EventQueue.Count(), 1);
  EXPECT_EQ(scene.EventQueue[0].Target, nullptr);
}

using UpdateTest = SceneTest;

// Each case makes a fresh cabinet and object, flags the object scrap_me and runs one update. The
// object is gone afterwards only when it is neither paused nor under the cabinet, or when it was
// marked.
TEST_F(UpdateTest, ScrapRules) {
  struct Case {
    bool paused, marked, in_cabinet;
    bool freed;
  };
  const Case cases[] = {
      {false, false, false, true},
      {true, false, false, false},   // paused: kept
      {false, true, false, true},    // marked: freed at the end anyway
      {false, false, true, false},   // below a cabinet: not even updated
  };
  for (const Case& c : cases) {
    // A cabinet is made in every case, so the object's parent is the only thing that changes. It
    // is freed at the end of each round.
    TMiraCabinet* cab = scene.New<TMiraCabinet>();
    cab->SetParent(&Screen());
    TFillControl* a = Make("a", c.in_cabinet ? cab : nullptr, {0, 0, 4, 4});
    a->scrap_me = true;
    a->paused = c.paused;
    if (c.marked) scene.MarkForDeletion(a);
    scene.Update(16);
    EXPECT_EQ(scene.IsRegistered(a), !c.freed);
    if (!c.freed) {
      // Kept objects got no update call, since they are either paused or under the cabinet.
      EXPECT_EQ(a->updates, c.paused || c.in_cabinet ? 0 : 1);
      // Freed by hand so the next case starts from the same scene.
      scene.Free(a);
    }
    scene.Free(cab);
  }
}

TEST_F(UpdateTest, ScrappingFreesChildrenAndKeepsThePassGoing) {
  TFillControl* first = Make("first", {0, 0, 4, 4});
  TFillControl* p = Make("p", {0, 0, 4, 4});
  TFillControl* kid = Make("kid", p, {0, 0, 2, 2});
  TFillControl* last = Make("last", {0, 0, 4, 4});
  // A child registered before its parent: freeing the parent shifts the pass back.
  p->SetParent(first);
  // Scrapping first also frees its subtree, p and kid, which leaves last at index 0 after it had
  // been at index 3. The pass must still reach it once.
  first->scrap_me = true;
  scene.Update(16);
  // Only last remains, and it was updated exactly once, so the pass neither skipped it nor ran it
  // twice.
  EXPECT_EQ(scene.ObjectCount(), 1);
  EXPECT_EQ(scene.Object(0), last);
  EXPECT_EQ(last->updates, 1);
  (void)kid;
}

// After two updates in a row there is a single "113:a" entry, because a pending idle event is not
// posted again. The object under the cabinet posts none.
TEST_F(UpdateTest, IdleEventsArePostedOnceUntilTaken) {
  TFillControl* a = Make("a", {0, 0, 4, 4});
  a->on_idle = "idle";
  TMiraCabinet* cab = scene.New<TMiraCabinet>();
  cab->SetParent(&Screen());
  TFillControl* hidden = Make("hidden", cab, {0, 0, 4, 4});
  hidden->on_idle = "idle";
  scene.Update(16);
  scene.Update(16);
  EXPECT_EQ(Events(), (std::vector<std::string>{"113:a"}));
  // Clearing the queue takes away the pending idle event, so the next update may post a new one.
  scene.EventQueue.Clear();
  a->paused = true;  // paused objects still idle
  scene.Update(16);
  EXPECT_EQ(Events(), (std::vector<std::string>{"113:a"}));
}

// Marking clears the name at once, so FindObject fails and a new object can take "a" before the
// update. Marking a twice is harmless. The marked pair is freed at the end of Update, and only the
// new object is left.
TEST_F(UpdateTest, MarkedObjectsAreFreedAtTheEndOfTheUpdate) {
  TFillControl* a = Make("a", {0, 0, 4, 4});
  TFillControl* b = Make("b", a, {0, 0, 4, 4});
  scene.MarkForDeletion(b);
  scene.MarkForDeletion(a);
  scene.MarkForDeletion(a);
  EXPECT_EQ(a->Name(), "");
  EXPECT_EQ(scene.FindObject("a"), nullptr);
  TFillControl* again = Make("a", {0, 0, 1, 1});  // the name is free at once
  EXPECT_EQ(again->Name(), "a");
  scene.Update(16);
  EXPECT_EQ(scene.ObjectCount(), 1);
  EXPECT_EQ(scene.Object(0), again);
}

// The motion reports Playing as false, so it ends in the first update. A control then posts its
// play-end handler, unless autoscrap is set, in which case the control is freed instead.
TEST_F(UpdateTest, EndOfFilmScrapsOrPostsPlayEnd) {
  class TEndingFilm : public TMiraMotion {
   public:
    bool Update(TMiraControl&, int32_t) override { return true; }
    void Restart() override {}
    bool Playing() const override { return false; }
  };
  TFillControl* a = Make("a", {0, 0, 4, 4});
  // SetStrProp on a plain control keeps nothing for PR_ONPLAYEND, so a posts nothing. TEnding
  // overrides GetStrProp to report a handler.
  a->SetStrProp(PR_ONPLAYEND, "end");  // not a control property: nothing stored
  class TEnding : public TFillControl {
   public:
    using TFillControl::TFillControl;
    std::string GetStrProp(int32_t i) const override {
      return i == PR_ONPLAYEND ? "end" : TFillControl::GetStrProp(i);
    }
  };
  auto* film = scene.New<TEnding>();
  film->SetName("film");
  film->SetParent(&Screen());
  film->AttachMotion(std::make_unique<TEndingFilm>());
  auto* scrap = scene.New<TEnding>();
  scrap->SetName("scrap");
  scrap->SetParent(&Screen());
  scrap->autoscrap = true;
  scrap->AttachMotion(std::make_unique<TEndingFilm>());
  scene.Update(16);
  // film's play-end event is the only one queued. scrap was freed instead of posting.
  EXPECT_EQ(Events(), (std::vector<std::string>{"43:film"}));
  EXPECT_EQ(scene.FindObject("scrap"), nullptr);
  (void)a;
}

}  // namespace
}  // namespace mira::test
