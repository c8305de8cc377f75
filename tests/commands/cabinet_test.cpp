// SaveCabinet and LoadCabinet: components of the inactive screen into a cabinet and back.
#include "command_game.h"

namespace mira::test {
namespace {

using Names = std::vector<std::string>;

TEST(Cabinets, MoveOutAndBackThenTheEmptyCabinetGoes) {
  // One command a frame, so that each step can be looked at.
  Game g(Pages{{"start.msb", R"(
[stop] SaveCabinet PR_NAME="cab", mode=false, names=["a", "b", {}]
[stop] LoadCabinet PR_NAME="cab", mode=true, names=["a"]
[stop] LoadCabinet PR_NAME="cab", mode=false, names=["a"]
)"}});
  TMiraBase& inactive = *g.scene.InactiveScreen();
  TMiraControl* a = g.Control("a", &inactive);
  TMiraControl* b = g.Control("b", &inactive);
  g.Control("c", &inactive);
  g.Control("on_active", g.scene.ActiveScreen());
  g.Start();

  g.calls->RunFrame();
  TMiraObject* found = g.scene.FindObject("cab");
  ASSERT_NE(found, nullptr);
  TMiraControl* cab = found->AsControl();
  EXPECT_EQ(cab->GetCompoType(), LT_CABINET);
  EXPECT_EQ(cab->GetParent(), g.scene.Screen(0));
  EXPECT_EQ(Game::Names(*cab), (Names{"a", "b"}));
  EXPECT_EQ(Game::Names(inactive), (Names{"c"}));
  EXPECT_FALSE(a->GetVisible());  // kept, not drawn

  g.calls->RunFrame();  // everything but "a" comes back
  EXPECT_EQ(Game::Names(*cab), (Names{"a"}));
  EXPECT_EQ(b->GetParent(), &inactive);

  g.calls->RunFrame();
  EXPECT_EQ(a->GetParent(), &inactive);
  EXPECT_EQ(cab->ChildCount(), 0);
  EXPECT_TRUE(g.scene.IsMarkedForDeletion(cab));
  g.scene.Update(16);
  EXPECT_EQ(Game::Names(*g.scene.ActiveScreen()), (Names{"on_active"}));
}

TEST(Cabinets, SelectionsThatLeaveTheCabinetEmptyOrTakeItIn) {
  Game g(Pages{{"start.msb", R"(
[stop] SaveCabinet PR_NAME="empty", mode=false, names=["nobody"]
[stop] SaveCabinet PR_NAME="all", mode=true, names=["keep"]
[stop] LoadCabinet PR_NAME="nobody", mode=true, names=[]
)"}});
  // Screen 0, where new cabinets go, is the inactive screen here: a selection of "all but keep"
  // takes in the new cabinet itself, which must stay where it is.
  g.scene.SetActiveScreen(1, 0, false);
  TMiraBase& inactive = *g.scene.Screen(0);
  g.Control("keep", &inactive);
  g.Control("x", &inactive);
  g.Control("y", &inactive);
  g.Start();

  g.calls->RunFrame();
  ASSERT_EQ(g.scene.ObjectCount(), 4);
  TMiraObject* empty = g.scene.Object(3);
  EXPECT_EQ(empty->GetCompoType(), LT_CABINET);
  EXPECT_TRUE(g.scene.IsMarkedForDeletion(empty));
  EXPECT_EQ(g.scene.FindObject("empty"), nullptr);
  g.scene.Update(16);
  EXPECT_EQ(g.scene.ObjectCount(), 3);

  g.Frames(1);
  TMiraObject* all = g.scene.FindObject("all");
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->GetParent(), &inactive);
  EXPECT_EQ(Game::Names(*all->AsControl()), (Names{"x", "y"}));
  EXPECT_EQ(Game::Names(inactive), (Names{"all", "keep"}));
  g.Frames(1);  // no such cabinet: nothing happens
  EXPECT_EQ(g.scene.ObjectCount(), 4);
}

}  // namespace
}  // namespace mira::test
