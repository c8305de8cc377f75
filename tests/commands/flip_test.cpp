// Flip without transition effects: the selection moves, the switch of screens, clearOld, the
// reset that aborts a running flip, and the flip's saved state.
#include "command_game.h"
#include "script/commands.h"

namespace mira::test {
namespace {

using Names = std::vector<std::string>;

// a, b, c on the active screen 0 and x on screen 1; "cab" is a cabinet on screen 0.
struct FlipScene {
  explicit FlipScene(Game& g) {
    for (const char* n : {"a", "b", "c"}) g.Control(n, g.scene.Screen(0));
    g.Control("x", g.scene.Screen(1));
    TMiraObject* cab = g.scene.CreateByKind(LT_CABINET);
    cab->SetName("cab");
    cab->SetParent(g.scene.Screen(0));
  }
};

TEST(Flip, SelectionModesMoveComponentsToTheNewScreen) {
  struct Case {
    const char* flip;
    Names screen1;  // the new active screen after the flip
    int frames;     // frames until the script goes on
  } const cases[] = {
      {R"(Flip select_mode=1, names=["a\r\nb", "nobody"])", {"a", "b", "x"}, 1},
      {R"(Flip select_mode=1, names=["c\n"], duration=100)", {"c", "x"}, 2},
      {R"(Flip select_mode=0, names=["a", "c\rcab"])", {"b", "x"}, 1},
      {R"(Flip select_mode={}, names=["a"])", {"x"}, 2},
      {R"(Flip select_mode=2, names=["a"])", {"x"}, 1},
      {R"(Flip kind=3, duration=500)", {"x"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flip);
    Game g(Pages{{"start.msb", std::string(c.flip) + "\nCalc done = 1\n"}});
    g.vars.NewVariable("done", PT_INT);
    FlipScene s(g);
    g.Start();
    int frames = 0;
    while (g.Int("done") != 1 && frames < 10) {
      g.Frames(1);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(g.scene.ActiveIndex(), 1);
    EXPECT_EQ(Game::Names(*g.scene.Screen(1)), c.screen1);
    EXPECT_EQ(g.scene.ObjectCount(), 5);  // without clearOld nothing goes
  }
}

TEST(Flip, ATimedSelectionCapturesTheScreenUntilTheFlipEnds) {
  Game g(Pages{{"start.msb", "Flip select_mode=1, names=[\"a\"], duration=100\nCalc done = 1\n"}});
  g.vars.NewVariable("done", PT_INT);
  FlipScene s(g);
  g.Start();
  g.calls->RunFrame();  // the flip has begun: the screen's picture stands in front
  TMiraObject* capture = g.scene.FindObject(std::string(2, '\x01'));
  ASSERT_NE(capture, nullptr);
  auto* image = dynamic_cast<TMiraControl*>(capture);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetParent(), g.scene.Screen(0));
  EXPECT_EQ(image->Width(), 64);
  EXPECT_EQ(image->Height(), 48);
  EXPECT_TRUE(image->GetVisible());
  g.Frames(3);
  EXPECT_EQ(g.Int("done"), 1);
  EXPECT_EQ(g.scene.FindObject(std::string(2, '\x01')), nullptr);  // gone with the flip
}

TEST(Flip, ClearOldEmptiesTheScreenLeftButKeepsCabinets) {
  Game g(Pages{{"start.msb", R"(
Flip select_mode=1, names=["a"], clear_old=true
)"}});
  FlipScene s(g);
  g.Start();
  g.calls->RunFrame();
  EXPECT_EQ(g.scene.ActiveIndex(), 1);
  for (const char* n : {"b", "c"}) EXPECT_EQ(g.scene.FindObject(n), nullptr) << n;
  EXPECT_NE(g.scene.FindObject("cab"), nullptr);
  EXPECT_NE(g.scene.FindObject("a"), nullptr);
  EXPECT_NE(g.scene.FindObject("x"), nullptr);
  g.scene.Update(16);
  EXPECT_EQ(Game::Names(*g.scene.Screen(0)), (Names{"cab"}));
}

// A full PCReset from an event handler aborts the flip the main program is in: the screens are
// switched at once, and clearOld still keeps the cabinets.
TEST(Flip, AResetAbortsARunningFlip) {
  Game g(Pages{{"start.msb", R"(
Flip duration=500, clear_old=true, block_events=false
Calc log = log ~ "flipped"
Label after
Calc log = log ~ "after"
Wait
)"},
               {"reset.msb", R"(
PCReset "start.msb", label=after, full=1
)"}});
  g.vars.NewVariable("log", PT_STR);
  FlipScene s(g);
  g.Start();
  g.Frames(1);
  EXPECT_EQ(g.scene.ActiveIndex(), 0);  // the flip runs
  g.scene.EventQueue.PostEvent(g.scene.ActiveScreen(), "reset.msb", {}, 1);
  g.Frames(1);
  EXPECT_EQ(g.Str("log"), "after");
  EXPECT_EQ(g.scene.ActiveIndex(), 1);
  EXPECT_EQ(Game::Names(*g.scene.Screen(0)), (Names{"cab"}));
  EXPECT_EQ(Game::Names(*g.scene.Screen(1)), (Names{"x"}));
}

TEST(Flip, StateKeepsBlockingAndClearOld) {
  Game g(Pages{{"start.msb", R"(
Flip duration=500, clear_old=true, block_events=true
)"}});
  g.Start();
  auto* flip = dynamic_cast<TComFlip*>(g.Command(0));
  ASSERT_NE(flip, nullptr);
  flip->Begin(*g.calls);
  EXPECT_TRUE(flip->IsBlocking());
  EXPECT_TRUE(flip->YieldsFrame());
  TMemoryStream state;
  flip->SaveState(state);
  EXPECT_EQ(state.GetSize(), 9);

  TComFlip fresh(nullptr);
  state.SetPosition(0);
  fresh.LoadState(state, *g.calls);
  EXPECT_TRUE(fresh.IsBlocking());
  FlipScene s(g);
  fresh.Abort(*g.calls);  // the restored clearOld empties the screen left
  EXPECT_EQ(g.scene.FindObject("a"), nullptr);

  TComFlip untagged(nullptr);
  TMemoryStream old;
  old.Write("\x01\x01", 2);
  old.SetPosition(0);
  untagged.LoadState(old, *g.calls);
  EXPECT_FALSE(untagged.IsBlocking());
}

}  // namespace
}  // namespace mira::test
