// Flip with a transition effect: one step a frame from the game clock, the picture the screen
// shows on the way and at the end, the script's reverse flag and parameters, the reset that
// aborts it, and a game saved in the middle that resumes with the flip done.
#include "command_game.h"
#include "script/commands.h"
#include "wipes/wipe.h"

namespace mira::test {
namespace {

constexpr uint32_t kOld = 0xFF0000, kNew = 0x0000FF;  // native pixels (red, blue)

// The old screen red and the new one blue, shown through a presentation surface; every frame
// runs the script, updates and draws the scene as the frame loop does.
struct FlipGame : Game {
  explicit FlipGame(const std::string& page, Pages more = {}) : Game(With(page, std::move(more))) {
    vars.NewVariable("done", PT_INT);
    present.SetSize(64, 48, 32);
    scene.SetPresentationSurface(&present);
    scene.Screen(0)->SetIntProp(PR_COLOR, 0x0000FF);  // Windows colours: red
    scene.Screen(1)->SetIntProp(PR_COLOR, 0xFF0000);  // blue
    Start();
  }
  void Frame() {
    Frames(1);
    scene.Draw();
    scene.ClearDirtyRects();
  }
  uint32_t Shown(int32_t x = 10, int32_t y = 10) { return present.GetPixel(x, y) & 0xFFFFFF; }
  static Pages With(const std::string& page, Pages more) {
    more["start.msb"] = page + "\nCalc done = 1\nWait\n";
    return more;
  }

  TDIBX present;
};

TEST(FlipTransition, RunsOneStepAFrameUntilItsDurationHasPassed) {
  FlipGame g("Flip kind=1, duration=100");
  std::vector<int32_t> elapsed;
  int frames = 0;
  while (g.Int("done") != 1 && frames < 50) {
    g.Frame();
    ++frames;
    if (TCustomWipe* w = g.scene.Transition()) {
      elapsed.push_back(w->Elapsed);
      EXPECT_EQ(g.scene.ActiveIndex(), 0);
      // The cross-fade of red into blue at that time.
      const uint32_t a = uint32_t(w->Elapsed) * 256 / 100;
      EXPECT_EQ(g.Shown(), a == 0 ? kOld : (((0xFF * (255 - a)) >> 8) << 16) | ((0xFF * a) >> 8)) << w->Elapsed;
    }
  }
  // Started at the clock of the frame it began in, then 16 ms a frame until 100 ms.
  EXPECT_EQ(elapsed, (std::vector<int32_t>{0, 16, 32, 48, 64, 80, 96}));
  EXPECT_EQ(g.scene.Transition(), nullptr);
  EXPECT_EQ(g.scene.ActiveIndex(), 1);
  g.Frame();
  EXPECT_EQ(g.Shown(), kNew);
}

TEST(FlipTransition, TheScriptsReverseFlagParametersAndMaskNameReachTheEffect) {
  FlipGame g(R"(Flip kind=3, duration=1000, reverse=true, param1=7, param2=4, text_param="m.png")");
  g.Frame();
  TCustomWipe* w = g.scene.Transition();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Reverse);
  EXPECT_EQ(w->GetParam(0), 7);
  EXPECT_EQ(w->GetParam(1), 4);
  EXPECT_EQ(w->MaskName, "m.png");
  EXPECT_EQ(w->Duration, 1000);

  FlipGame defaults("Flip kind=3, duration=1000");
  defaults.Frame();
  ASSERT_NE(defaults.scene.Transition(), nullptr);
  EXPECT_FALSE(defaults.scene.Transition()->Reverse);
  EXPECT_EQ(defaults.scene.Transition()->GetParam(0), 20);
  EXPECT_EQ(defaults.Shown(), kOld);  // nothing of the new screen yet
}

TEST(FlipTransition, AKindWithoutAnEffectFlipsAtOnce) {
  for (const char* flip : {"Flip kind=0, duration=500", "Flip kind=40, duration=500"}) {
    FlipGame g(flip);
    g.Frame();
    EXPECT_EQ(g.scene.Transition(), nullptr) << flip;
    g.Frame();
    g.Frame();
    EXPECT_EQ(g.Int("done"), 1) << flip;
    EXPECT_EQ(g.Shown(), kNew) << flip;
  }
}

// A reset from an event handler aborts the flip: the transition goes and the new screen shows.
TEST(FlipTransition, AResetEndsTheTransitionAndShowsTheNewScreen) {
  FlipGame g("Flip kind=12, duration=5000, block_events=false\nLabel after\nWait",
             {{"reset.msb", "PCReset \"start.msb\", label=after, full=1\n"}});
  g.Frame();
  g.Frame();
  ASSERT_NE(g.scene.Transition(), nullptr);
  g.scene.EventQueue.PostEvent(g.scene.ActiveScreen(), "reset.msb", {}, 1);
  g.Frame();
  EXPECT_EQ(g.scene.Transition(), nullptr);
  EXPECT_EQ(g.scene.ActiveIndex(), 1);
  g.Frame();
  EXPECT_EQ(g.Shown(), kNew);
}

// The saved state of a flip in the middle of its transition resumes as a finished flip: the next
// step switches to the new screen.
TEST(FlipTransition, ASaveInTheMiddleLoadsToTheFinishedPicture) {
  FlipGame g("Flip kind=11, duration=5000");
  for (int i = 0; i < 4; ++i) g.Frame();
  auto* flip = dynamic_cast<TComFlip*>(g.Command(0));
  ASSERT_NE(flip, nullptr);
  TMemoryStream state;
  flip->SaveState(state);

  g.scene.Reset();  // as a load does: the transition goes with the old scene
  g.scene.Screen(1)->SetIntProp(PR_COLOR, 0xFF0000);
  EXPECT_EQ(g.scene.Transition(), nullptr);
  TComFlip resumed(nullptr);
  state.SetPosition(0);
  resumed.LoadState(state, *g.calls);
  TPage* page = nullptr;
  int32_t pc = 0;
  resumed.Execute(*g.calls, page, pc);
  EXPECT_EQ(pc, 1);
  EXPECT_EQ(g.scene.ActiveIndex(), 1);
  g.scene.Draw();
  EXPECT_EQ(g.Shown(), kNew);
}

}  // namespace
}  // namespace mira::test
