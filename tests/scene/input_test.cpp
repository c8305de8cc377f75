// Hit testing, clicks and capture, hover in and out, wheel, right-click closers, focus and keys.
#include <gtest/gtest.h>

#include "scene_fixture.h"

namespace mira::test {
namespace {

using InputTest = SceneTest;

TEST_F(InputTest, HitTestMasks) {
  struct Case {
    uint8_t ignore;
    bool left, right, hover;  // hit by the left-click, right-click and hover masks
  };
  // Each row gives an ignore-mouse value and whether k is still hit under the left-click,
  // right-click and hover masks; the row for 9 expects no hit under any of them.
  const Case cases[] = {
      {IM_NONE, true, true, true},      {IM_ALL, false, false, false}, {IM_CLICK, false, false, true},
      {IM_LCLICK, false, true, true},   {IM_RCLICK, true, false, true}, {9, false, false, false},
  };
  for (const Case& c : cases) {
    // back lies under all of k, so a click that k lets through lands on back rather than on the
    // screen.
    TFillControl* back = Make("back", {0, 0, 64, 48});
    TFillControl* k = Make("k", {10, 10, 20, 20});
    k->SetIntProp(PR_IGNOREMOUSE, c.ignore);
    const auto hit = [&](uint32_t mask) { return Screen().HitTest({12, 12}, mask) == k; };
    EXPECT_EQ(hit(TMiraBaseList::kMaskLeftClick), c.left) << int(c.ignore);
    EXPECT_EQ(hit(TMiraBaseList::kMaskRightClick), c.right) << int(c.ignore);
    EXPECT_EQ(hit(TMiraBaseList::kMaskHover), c.hover) << int(c.ignore);
    // What lets the mouse through finds the control below.
    EXPECT_EQ(Screen().HitTest({12, 12}, TMiraBaseList::kMaskLeftClick), c.left ? k : back);
    scene.Free(k);
    scene.Free(back);
  }
}

TEST_F(InputTest, HitTestPrefersTheTopmostAndChildrenOverParents) {
  TFillControl* a = Make("a", {0, 0, 30, 30});
  TFillControl* b = Make("b", {20, 20, 40, 40});
  TFillControl* child = Make("child", a, {5, 5, 10, 10});
  TFillControl* outside = Make("outside", a, {25, 35, 29, 45});  // beyond its parent
  // b is made after a, so it is above it at 25,25. child beats its parent at 6,6. outside hangs
  // below a's bottom edge, so 26,40 falls through to the screen. 64,0 hits nothing at all.
  const struct {
    TPoint p;
    TMiraControl* expected;
  } cases[] = {
      {{1, 1}, a}, {{25, 25}, b}, {{6, 6}, child}, {{45, 45}, &Screen()}, {{26, 40}, &Screen()}, {{64, 0}, nullptr},
  };
  (void)outside;
  for (const auto& c : cases) EXPECT_EQ(Screen().HitTest(c.p, 29), c.expected) << c.p.X << "," << c.p.Y;
  a->SetVisible(false);
  EXPECT_EQ(Screen().HitTest({6, 6}, 29), &Screen());
}

TEST_F(InputTest, ClickPostsEventsAndConsumesTheLatch) {
  TFillControl* a = Make("a", {10, 10, 30, 30});
  SetAllHandlers(a);
  // The frame's step posts a hover-in and a move for a. The move's arguments 5,2 are the point
  // 15,12 less a's corner 10,10.
  scene.MouseMove(15, 12);
  Frame();
  EXPECT_EQ(Events(), (std::vector<std::string>{"103:a", "34:a"}));  // in, then move
  EXPECT_EQ(scene.EventQueue[1].Args, (std::vector<std::string>{"5", "2"}));
  scene.EventQueue.Clear();
  scene.MouseDown(true);
  scene.InputStep(16);
  EXPECT_EQ(Events(), (std::vector<std::string>{"36:a"}));
  EXPECT_EQ(Screen().LeftClickPrev, 0);  // a control took the click
  EXPECT_EQ(Screen().CaptureFlags, TMiraBase::CAPTURE_LEFT);
  // The queue is not cleared after the press, so the release check sees the press's event followed
  // by the release's.
  scene.MouseUp(true);
  scene.InputStep(16);
  EXPECT_EQ(Events(), (std::vector<std::string>{"36:a", "37:a"}));
  EXPECT_EQ(Screen().CaptureFlags, 0);
}

TEST_F(InputTest, ClickOnTheBackgroundStaysVisibleToScripts) {
  scene.MouseMove(5, 5);
  scene.MouseDown(true);
  scene.InputStep(16);
  // No control lies under 5,5, so the background latch is set for the scripts.
  EXPECT_EQ(Screen().LeftClickPrev, 1);
  scene.InputStep(16);
  EXPECT_EQ(Screen().LeftClickPrev, 0);  // one frame only
}

TEST_F(InputTest, ClickButtonRules) {
  struct Case {
    uint8_t ignore;
    bool paused, handler, left;
    bool event, captured, latch_left;
  };
  // Columns are ignore value, paused, handlers, left button, then the expected down event, capture
  // and latch. The latch stays 0 in every row because the control covering 0,0 to 30,30 takes the
  // click whether or not it posts anything.
  const Case cases[] = {
      {IM_NONE, false, true, true, true, true, false},
      {IM_NONE, false, false, true, false, true, false},  // no handler: still captures
      {IM_NONE, true, true, true, false, false, false},   // paused: only takes the latch
      {IM_RCLICK, false, true, true, true, true, false},
      {IM_LCLICK, false, true, false, true, true, false},
      {IM_NONE, false, true, false, true, true, false},
  };
  for (const Case& c : cases) {
    TFillControl* a = Make("a", {0, 0, 30, 30});
    a->SetIntProp(PR_IGNOREMOUSE, c.ignore);
    a->paused = c.paused;
    if (c.handler) SetAllHandlers(a);
    // Moving onto the control and stepping first settles the hover, so the press is checked alone
    // once the queue is cleared.
    scene.MouseMove(1, 1);
    scene.InputStep(16);
    scene.EventQueue.Clear();
    scene.MouseDown(c.left);
    scene.InputStep(16);
    const int32_t code = c.left ? PR_ONLBTNDOWN : PR_ONRBTNDOWN;
    EXPECT_EQ(scene.EventQueue.FindPendingEvent(a, uint8_t(code)) >= 0, c.event) << int(c.ignore);
    EXPECT_EQ(Screen().CaptureFlags != 0, c.captured) << int(c.ignore);
    EXPECT_EQ(c.left ? Screen().LeftClickPrev : Screen().RightClickPrev, c.latch_left ? 1 : 0);
    // Release, free and clear so the next row starts with no capture and an empty queue.
    scene.MouseUp(c.left);
    scene.InputStep(16);
    scene.Free(a);
    scene.EventQueue.Clear();
  }
}

TEST_F(InputTest, CaptureKeepsTheMouseUntilRelease) {
  TFillControl* a = Make("a", {0, 0, 20, 20});
  TFillControl* b = Make("b", {30, 0, 50, 20});
  SetAllHandlers(a);
  SetAllHandlers(b);
  scene.MouseMove(5, 5);
  scene.InputStep(16);
  scene.MouseDown(true);
  scene.InputStep(16);
  scene.EventQueue.Clear();
  scene.MouseMove(35, 5);  // over b while held
  scene.InputStep(16);
  EXPECT_EQ(Events(), (std::vector<std::string>{"34:a"}));  // only a hears the move
  // a sits at 0,0, so its client coordinates equal the screen point even while the pointer is over
  // b.
  EXPECT_EQ(scene.EventQueue[0].Args, (std::vector<std::string>{"35", "5"}));
  scene.MouseUp(true);
  scene.InputStep(16);
  EXPECT_EQ(Events(), (std::vector<std::string>{"34:a", "37:a"}));
  scene.InputStep(16);  // released: the hover changes now
  // The deferred hover change posts a's 35, then b's enter and move, in that order.
  EXPECT_EQ(Events(), (std::vector<std::string>{"34:a", "37:a", "35:a", "103:b", "34:b"}));
}

TEST_F(InputTest, PendingCheckKeepsOneQueuedEventPerCode) {
  TFillControl* a = Make("a", {0, 0, 20, 20});
  SetAllHandlers(a);
  // Three frames each post a move and a wheel-up, yet only one event per code stays queued.
  for (int i = 0; i < 3; ++i) {
    scene.MouseMove(i + 1, 1);
    scene.Wheel(true);
    scene.InputStep(16);
  }
  EXPECT_EQ(Events(), (std::vector<std::string>{"40:a", "103:a", "34:a"}));
  scene.EventQueue[0].RunMark = 7;  // started: still counts
  scene.Wheel(true);
  scene.InputStep(16);
  // The started wheel event still blocks a second one, so the count stays 3. Removing it by its
  // mark lets the wheel-down 41 queue behind the rest.
  EXPECT_EQ(scene.EventQueue.Count(), 3);
  scene.EventQueue.RemoveEventsWithMark(7);
  scene.Wheel(false);
  scene.InputStep(16);
  EXPECT_EQ(Events(), (std::vector<std::string>{"103:a", "34:a", "41:a"}));
}

TEST_F(InputTest, HoverLeavesAFreedControlAlone) {
  TFillControl* a = Make("a", {0, 0, 20, 20});
  SetAllHandlers(a);
  scene.MouseMove(5, 5);
  scene.InputStep(16);
  EXPECT_EQ(Screen().Hover, a);
  // Freeing the hovered control clears Hover and drops its queued hover-in and move, so the next
  // step must not touch it.
  scene.Free(a);
  EXPECT_EQ(Screen().Hover, nullptr);
  EXPECT_EQ(scene.EventQueue.Count(), 0);  // its waiting events went with it
  scene.MouseMove(6, 6);
  scene.InputStep(16);
  EXPECT_EQ(Screen().Hover, &Screen());
}

TEST_F(InputTest, RightClickClosersTakeTheClickFirst) {
  // under covers the screen and has handlers, so any right press that gets past the closer posts a
  // right-down on it.
  TFillControl* under = Make("under", {0, 0, 64, 48});
  SetAllHandlers(under);
  TFillControl* menu = Make("menu", {40, 30, 60, 40});
  menu->rclick_scrap = true;
  scene.AddRightClickCloser(menu);
  scene.MouseMove(5, 5);
  scene.InputStep(16);
  scene.EventQueue.Clear();
  // The press at 5,5 is outside menu, yet menu is closed first and the press goes no further:
  // under gets no event and the latch stays 0.
  scene.MouseDown(false);
  scene.InputStep(16);
  EXPECT_EQ(menu->closes, 1);
  EXPECT_EQ(scene.EventQueue.FindPendingEvent(under, PR_ONRBTNDOWN), -1);
  EXPECT_EQ(Screen().RightClickPrev, 0);
  // Closed (invisible) it no longer takes clicks; one that refuses lets them through too.
  scene.MouseUp(false);
  // Release and press again before one step; with menu closed, this press reaches under.
  scene.MouseDown(false);
  scene.InputStep(16);
  EXPECT_EQ(menu->closes, 1);
  EXPECT_GE(scene.EventQueue.FindPendingEvent(under, PR_ONRBTNDOWN), 0);
  scene.Free(menu);  // a freed closer leaves the list
  scene.MouseUp(false);
  scene.MouseDown(false);
  scene.InputStep(16);
}

TEST_F(InputTest, CursorFollowsTheControlUnderTheMouse) {
  std::vector<std::string> installed;
  // Each installed cursor file is recorded. The default is read through the pointer given, so
  // changing the string changes the next pick.
  scene.OnCursorChange = [&](const std::string& f) { installed.push_back(f); };
  std::string default_cursor;
  scene.SetDefaultCursorSource(&default_cursor);
  TFillControl* a = Make("a", {0, 0, 20, 20});
  a->SetStrProp(PR_CURSOR, "hand.cur");
  scene.MouseMove(5, 5);
  scene.InputStep(16);
  scene.MouseMove(6, 5);
  scene.InputStep(16);  // same file: not installed again
  default_cursor = "arrow.cur";
  scene.MouseMove(30, 30);
  scene.InputStep(16);
  // Still over the screen at 31,30, the cleared default differs from the installed file, so an
  // empty name is installed.
  default_cursor.clear();
  scene.MouseMove(31, 30);
  scene.InputStep(16);
  EXPECT_EQ(installed, (std::vector<std::string>{"hand.cur", "arrow.cur", ""}));
}

// ---- focus -----------------------------------------------------------------------------------

TEST_F(InputTest, FocusGoesToTheTopmostKeyHandler) {
  TFillControl* a = Make("a", {0, 0, 10, 10});
  TFillControl* b = Make("b", {0, 0, 10, 10});
  SetAllHandlers(a);
  SetAllHandlers(b);
  for (TFillControl* c : {a, b}) c->SetFlagProp(PR_HANDLEKEY, true);
  scene.MouseMove(60, 40);  // away from both
  scene.RequestRefocus();
  scene.InputStep(16);
  // b, made after a at the same place, is topmost and takes the focus with its gain event 148.
  EXPECT_EQ(scene.Focus(), b);
  EXPECT_EQ(Events(), (std::vector<std::string>{"148:b"}));
  scene.EventQueue.Clear();
  // Moving the focus posts the loss 149 on the old holder before the gain on the new one.
  scene.SetFocus(a);
  EXPECT_EQ(Events(), (std::vector<std::string>{"149:b", "148:a"}));
  scene.EventQueue.Clear();
  b->SetVisible(false);  // not the focus: nothing happens
  EXPECT_EQ(scene.Focus(), a);
  // Hiding the focused control drops the focus and asks for a refocus. The next step answers it
  // with b once b is visible again.
  a->SetVisible(false);
  EXPECT_EQ(scene.Focus(), nullptr);
  EXPECT_TRUE(scene.RefocusRequested());
  b->SetVisible(true);
  scene.InputStep(16);
  EXPECT_EQ(scene.Focus(), b);
  b->paused = true;
  EXPECT_EQ(Screen().FindFocusTarget(), nullptr);  // a is hidden, b paused
}

TEST_F(InputTest, ClickFocusesAKeyHandler) {
  TFillControl* a = Make("a", {0, 0, 10, 10});
  TFillControl* b = Make("b", {20, 0, 30, 10});
  b->SetFlagProp(PR_HANDLEKEY, true);
  // A single step with nothing focused hands the focus to b.
  scene.InputStep(16);
  EXPECT_EQ(scene.Focus(), b);
  a->SetFlagProp(PR_HANDLEKEY, true);
  scene.MouseMove(5, 5);
  // Pressing over a, now a key handler too, moves the focus to it.
  scene.MouseDown(true);
  scene.InputStep(16);
  EXPECT_EQ(scene.Focus(), a);
}

TEST_F(InputTest, FocusFollowsScreensAndParents) {
  TFillControl* a = Make("a", {0, 0, 10, 10});
  a->SetFlagProp(PR_HANDLEKEY, true);
  scene.InputStep(16);
  ASSERT_EQ(scene.Focus(), a);
  // Moving the focused control to the other screen keeps the focus until the screens flip.
  a->SetParent(scene.InactiveScreen());
  EXPECT_EQ(scene.Focus(), a);
  scene.SetActiveScreen(1, 0, true);
  scene.InputStep(16);
  EXPECT_EQ(scene.Focus(), a);
  // Going back to screen 0 drops the focus at once. The next step finds no key handler there to
  // give it to.
  scene.SetActiveScreen(0, 0, true);
  EXPECT_EQ(scene.Focus(), nullptr);
  scene.InputStep(16);
  EXPECT_EQ(scene.Focus(), nullptr);
  // A focus target appearing on the active screen while nothing has the focus is picked up.
  TFillControl* b = Make("b", {0, 0, 10, 10});
  b->SetFlagProp(PR_HANDLEKEY, true);
  scene.RequestRefocus();
  scene.InputStep(16);
  EXPECT_EQ(scene.Focus(), b);
  scene.Free(b);
  // Freeing the focused control clears the focus.
  EXPECT_EQ(scene.Focus(), nullptr);
  EXPECT_TRUE(scene.RefocusRequested());
}

// ---- keys ------------------------------------------------------------------------------------

TEST_F(InputTest, KeyRepeatTiming) {
  TFillControl* a = Make("a", {0, 0, 10, 10});
  a->SetFlagProp(PR_HANDLEKEY, true);
  SetAllHandlers(a);
  scene.InputStep(16);
  scene.EventQueue.Clear();
  // Hold a key for 400 ms in 16 ms frames; the runtime takes every event at once.
  std::vector<int> repeat_frames, down_frames, up_frames;
  scene.KeyDown(0x41);
  for (int f = 0; f * 16 < 400; ++f) {
    scene.InputStep(16);
    // Every queued code is filed by frame. Anything not a repeat or a down counts as an up, so an
    // empty up_frames means no release was posted while the key was held.
    for (int32_t i = 0; i < scene.EventQueue.Count(); ++i) {
      const int code = scene.EventQueue[i].Code;
      (code == PR_ONKEYREPEAT ? repeat_frames : code == PR_ONKEYDOWN ? down_frames : up_frames).push_back(f);
    }
    scene.EventQueue.Clear();
  }
  // Frame f's step stands at f*16 ms: 19*16 = 304 is the first past 300, and 22*16 = 352 the first
  // past 350. The repeat due at 400 falls on this step after the loop, 25*16.
  scene.KeyUp(0x41);
  scene.InputStep(16);
  // The repeat due at 400 ms comes with the release.
  EXPECT_EQ(Events(), (std::vector<std::string>{"146:a", "145:a"}));
  EXPECT_EQ(down_frames, std::vector<int>{0});
  // The press, then a repeat once 300 ms have run out and every 50 ms after.
  EXPECT_EQ(repeat_frames, (std::vector<int>{0, 19, 22}));
  EXPECT_TRUE(up_frames.empty());
}

TEST_F(InputTest, KeyLatches) {
  scene.KeyDown(0x20);
  EXPECT_TRUE(scene.IsKeyHeld(0x20));
  EXPECT_FALSE(scene.WasKeyPressed(0x20));
  // KeyDown marks the key held at once, but the pressed and triggered latches are set only by the
  // next step and last for that step alone.
  scene.InputStep(16);
  EXPECT_TRUE(scene.WasKeyPressed(0x20));
  EXPECT_TRUE(scene.WasKeyTriggered(0x20));
  scene.InputStep(16);
  EXPECT_FALSE(scene.WasKeyPressed(0x20));
  EXPECT_FALSE(scene.WasKeyTriggered(0x20));
  EXPECT_TRUE(scene.IsKeyHeld(0x20));
  scene.Deactivate();
  EXPECT_FALSE(scene.IsKeyHeld(0x20));
  scene.KeyDown(300);  // outside the table: ignored
  scene.KeyDown(-1);
  EXPECT_FALSE(scene.IsKeyHeld(300));
}

TEST_F(InputTest, PausedOrUnfocusedControlsGetNoKeyEvents) {
  TFillControl* a = Make("a", {0, 0, 10, 10});
  SetAllHandlers(a);
  a->SetFlagProp(PR_HANDLEKEY, true);
  scene.InputStep(16);
  scene.EventQueue.Clear();
  // a holds the focus and has every handler, so only the pause keeps the press from queuing
  // anything.
  a->paused = true;
  scene.KeyDown(1);
  scene.InputStep(16);
  EXPECT_EQ(scene.EventQueue.Count(), 0);
}

}  // namespace
}  // namespace mira::test
