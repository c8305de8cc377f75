// Frame stepping of image sets: delays, repeat, the end of a set and its event, auto-scrap,
// the wait after the last frame, and the picture following the index.
#include <memory>

#include "component_fixture.h"
#include "components/component_context.h"
#include "components/custom_images.h"
#include "components/image_list.h"
#include "expr/mira_parser.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"

namespace mira::test {
namespace {

using AnimationTest = ComponentTest;

// The index after each of n updates of ms milliseconds.
std::vector<int32_t> Steps(ComponentTest& t, TMiraImages* img, int n, int32_t ms = 16) {
  std::vector<int32_t> out;
  for (int i = 0; i < n; ++i) {
    t.scene.Update(ms);
    out.push_back(img->GetIntProp(PR_INDEX));
  }
  return out;
}

TEST_F(AnimationTest, TwoFramesRestartTheirTimeAtEveryChange) {
  Write("two.rim", MakeRim({Solid(2, 2, 0xFF0000, 100), Solid(2, 2, 0x0000FF, 100)}));
  TMiraImages* img = Make<TMiraImages>("img");
  img->SetStrProp(PR_SOURCE, "two.rim");
  img->SetFlagProp(PR_REPEAT, true);
  ASSERT_EQ(img->GetIntProp(PR_COUNT), 2);
  // 100 ms at 16 ms a frame runs out on the 7th update, and the time left over is dropped.
  const std::vector<int32_t> expected = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(Steps(*this, img, 21), expected);
}

TEST_F(AnimationTest, LongerSetsCarryLatenessAndThePictureFollows) {
  const std::vector<TestFrame> frames = {Solid(3, 2, 0xFF0000, 40), Solid(3, 2, 0x00FF80, 10),
                                         Solid(3, 2, 0x0000FF, 0)};
  Write("three.rim", MakeRim(frames));
  TMiraImages* img = Make<TMiraImages>("img");
  img->SetStrProp(PR_SOURCE, "three.rim");
  img->SetStrProp(PR_ONPLAYEND, "ended");
  // Remaining: 40 -> 24 -> 8 -> -8 + 10 = 2 -> -14 + 1 (a delay of 0 counts 1) = -13: the last
  // frame is already over when it comes, and the non-repeating set stops there.
  EXPECT_EQ(Steps(*this, img, 6), (std::vector<int32_t>{0, 0, 1, 2, 2, 2}));
  EXPECT_EQ(scene.EventQueue.Count(), 1);
  for (int32_t i = 0; i < 3; ++i) {
    img->SetIntProp(PR_INDEX, i);
    TPicture expected = Background();
    Paint(expected, Decoded(MakeRim(frames), i), 0, 0, 255);
    const TPicture shown = Shown();
    EXPECT_TRUE(shown == expected) << i << ": " << FirstDifference(shown, expected);
  }
}

TEST_F(AnimationTest, TheEndOfASetIsToldOnceAndStopsPlaying) {
  Write("two.rim", MakeRim({Solid(2, 2, 0xFF0000, 20), Solid(2, 2, 0x0000FF, 20)}));
  TMiraImages* img = Make<TMiraImages>("img");
  img->SetStrProp(PR_SOURCE, "two.rim");
  img->SetStrProp(PR_ONPLAYEND, "ended");
  EXPECT_TRUE(img->GetFlagProp(PR_PLAYING));
  for (int i = 0; i < 10; ++i) scene.Update(16);
  EXPECT_EQ(img->GetIntProp(PR_INDEX), 1);
  EXPECT_FALSE(img->GetFlagProp(PR_PLAYING));
  ASSERT_EQ(scene.EventQueue.Count(), 1);
  EXPECT_EQ(scene.EventQueue[0].Code, PR_ONPLAYEND);
  EXPECT_EQ(scene.EventQueue[0].Handler, "ended");
  // Repeat on again: the set goes on from the start.
  img->SetFlagProp(PR_REPEAT, true);
  EXPECT_TRUE(img->GetFlagProp(PR_PLAYING));
  scene.Update(16);
  EXPECT_EQ(img->GetIntProp(PR_INDEX), 0);
}

TEST_F(AnimationTest, PausedHiddenAndSingleFrameSets) {
  Write("two.rim", MakeRim({Solid(2, 2, 0xFF0000, 10), Solid(2, 2, 0x0000FF, 10)}));
  Write("one.rim", MakeRim({Solid(2, 2, 0xFF0000, 10)}));
  TMiraImages* img = Make<TMiraImages>("img");
  img->SetStrProp(PR_SOURCE, "two.rim");
  img->SetFlagProp(PR_REPEAT, true);
  img->SetFlagProp(PR_PAUSED, true);
  EXPECT_EQ(Steps(*this, img, 3), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_FALSE(img->GetFlagProp(PR_PLAYING));
  img->SetFlagProp(PR_PAUSED, false);
  img->SetFlagProp(PR_ANIPAUSED, true);
  EXPECT_EQ(Steps(*this, img, 2), (std::vector<int32_t>{0, 0}));
  img->SetFlagProp(PR_ANIPAUSED, false);
  img->SetVisible(false);
  EXPECT_EQ(Steps(*this, img, 2), (std::vector<int32_t>{0, 0}));
  img->SetVisible(true);
  EXPECT_EQ(Steps(*this, img, 2), (std::vector<int32_t>{1, 0}));
  // A repeating set of one frame keeps its frame and its update ends.
  img->SetStrProp(PR_SOURCE, "one.rim");
  EXPECT_EQ(Steps(*this, img, 3), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_TRUE(img->GetFlagProp(PR_PLAYING));
  // An index outside the frames shows nothing and stops.
  img->SetIntProp(PR_INDEX, 5);
  EXPECT_EQ(img->Width(), 0);
  EXPECT_EQ(Steps(*this, img, 2), (std::vector<int32_t>{5, 5}));
  TPicture shown = Shown();
  EXPECT_TRUE(shown == Background()) << FirstDifference(shown, Background());
}

TEST_F(AnimationTest, HugeDelaysSaturate) {
  const int32_t most = 0x7FFFFFFF;
  Write("slow.rim", MakeRim({Solid(2, 2, 0xFF0000, most), Solid(2, 2, 0x00FF00, most), Solid(2, 2, 0x0000FF, most)}));
  TMiraImages* img = Make<TMiraImages>("img");
  img->SetStrProp(PR_SOURCE, "slow.rim");
  EXPECT_EQ(RimeCollection().Item(0)->TotalDelay, most);
  scene.Update(16);
  EXPECT_EQ(img->Remaining(), most - 16);
  img->SetIntProp(PR_INDEX, 1);  // the time left on frame 0 carries over
  EXPECT_EQ(img->Remaining(), most);
  TMiraImageList list(this);
  list.Load("slow.rim", false, false);
  EXPECT_EQ(list.Remaining, most);
  EXPECT_FALSE(list.Advance(16));
}

TEST_F(AnimationTest, AutoScrapFreesTheSetAtItsEnd) {
  Write("two.rim", MakeRim({Solid(2, 2, 0xFF0000, 10), Solid(2, 2, 0x0000FF, 10)}));
  TMiraImages* img = Make<TMiraImages>("img");
  img->SetStrProp(PR_SOURCE, "two.rim");
  img->SetFlagProp(PR_AUTOSCRAP, true);
  for (int i = 0; i < 4; ++i) scene.Update(16);
  EXPECT_EQ(scene.FindObject("img"), nullptr);
  EXPECT_EQ(RimeCollection().Unused().size(), 1u);  // the picture stays cached, unused
}

TEST_F(AnimationTest, TheLastFrameWaitIsEvaluatedWhenTheLastFrameComes) {
  TParamCollection vars;
  TSysFuncMan sys(vars);
  SetComponentSysFuncs(&sys);
  struct Reset {
    ~Reset() { SetComponentSysFuncs(nullptr); }
  } reset;
  Write("two.rim", MakeRim({Solid(2, 2, 0xFF0000, 10), Solid(2, 2, 0x0000FF, 10)}));
  TMiraImages* img = Make<TMiraImages>("img");
  auto wait = std::make_unique<TMiraParser>();
  auto value = std::make_unique<TParamInt>();
  value->SetInt(30);
  wait->Add(OP_ASSIGN, "____arg").operands.push_back(std::move(value));
  wait->Prepare();
  img->SetLastFrameWait(std::move(wait));
  img->SetStrProp(PR_SOURCE, "two.rim");
  scene.Update(16);
  EXPECT_EQ(img->GetIntProp(PR_INDEX), 1);
  EXPECT_EQ(img->Remaining(), 10 + 30);
}

}  // namespace
}  // namespace mira::test
