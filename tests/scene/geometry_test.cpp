// Where a control lands: anchor, zoom, flip, scroll, parents; and its visibility.
#include <gtest/gtest.h>

#include "scene_fixture.h"

namespace mira::test {
namespace {

using GeometryTest = SceneTest;

// Each row is traced from left, width, anchor, zoom in 256ths and flip: the second scales position
// 100*128/256 = 50 and anchor 10*128/256 = 5, so 50 - 5 = 45.
TEST_F(GeometryTest, LocalAndScreenPosition) {
  struct Case {
    int32_t left, width, offset, zoom;
    bool pos_zoomed, flip;
    int32_t local_x;
  };
  const Case cases[] = {
      {100, 20, 10, 256, false, false, 90},
      {100, 20, 10, 128, true, false, 45},   // position and anchor both scaled
      {100, 20, 10, 128, false, false, 95},  // anchor scaled only
      {100, 20, 10, 256, false, true, 91},   // flipped anchor: Width - OffsetX - 1
      {100, 20, 10, 512, false, true, 101},  // anchor Width - z*OffsetX/256 - 1 = -1
      {-7, 20, 3, 100, false, false, -8},    // 100*3/256 truncates to 1
      {-100, 20, 0, 3, true, false, -1},     // 3*-100/256 truncates towards zero
  };
  for (const Case& c : cases) {
    // A fresh control on the screen per row, freed at the end, so no zoom, flip or anchor carries
    // into the next row.
    TFillControl* k = Make("k", {0, 0, c.width, 10});
    k->zoom_x = c.zoom;
    k->flip_h = c.flip;
    k->SetFlagProp(PR_POSZOOMED, c.pos_zoomed);
    k->SetIntProp(PR_LEFT, c.left);
    k->SetIntProp(PR_OFFSETX, c.offset);
    EXPECT_EQ(k->GetLocalX(), c.local_x) << c.left << " " << c.zoom;
    EXPECT_EQ(k->GetScreenX(), c.local_x);  // the screen adds nothing
    scene.Free(k);
  }
}

TEST_F(GeometryTest, ParentsAddTheirPositionLessTheirScroll) {
  TFillControl* p = Make("p", {10, 20, 40, 30});
  p->SetIntProp(PR_OFFSETX, 2);
  p->scroll_x = 5;
  p->scroll_y = 1;
  TFillControl* c = Make("c", p, {3, 4, 8, 10});
  // The parent's local x is 10 - 2 = 8; the child adds its left 3 and loses the parent's scroll 5,
  // giving 6. Vertically it is 20 + 4 - 1 = 23, and the child keeps its 5 by 6 size.
  EXPECT_EQ(c->GetScreenX(), 8 + 3 - 5);
  EXPECT_EQ(c->GetScreenY(), 20 + 4 - 1);
  EXPECT_EQ(c->GetBoundsRect(), Rect(6, 23, 11, 29));  // 5 x 6
  EXPECT_EQ(c->ClientToScreen({1, 1}), (TPoint{7, 24}));
  EXPECT_EQ(c->ScreenToClient({7, 24}), (TPoint{1, 1}));
  c->SetIntProp(PR_OFFSETX, 2);  // the anchor does not move the screen point
  EXPECT_EQ(c->GetScreenPoint(), (TPoint{6, 23}));
}

TEST_F(GeometryTest, MotionOffsetReplacesTheZoomedPosition) {
  class TStill : public TMiraMotion {
   public:
    bool Update(TMiraControl&, int32_t) override { return false; }
    void Restart() override {}
    bool Playing() const override { return true; }
  };
  // With zoom 128 and position zooming, left 100 lands at 50. An attached motion's offset 7 is
  // added to the unzoomed left, giving 107. Detaching resets offset and priority, so 50 returns.
  TFillControl* c = Make("c", {100, 0, 10, 10});
  c->zoom_x = 128;
  c->SetFlagProp(PR_POSZOOMED, true);
  EXPECT_EQ(c->GetScreenX(), 50);
  c->AttachMotion(std::make_unique<TStill>());
  c->SetMotionOffset(7, 0);
  c->SetMotionPriority(4);
  EXPECT_EQ(c->GetScreenX(), 107);
  EXPECT_TRUE(c->GetFlagProp(PR_PLAYING));
  c->DetachMotion();
  EXPECT_EQ(c->MotionOffsetX(), 0);
  EXPECT_EQ(c->MotionPriority(), 0);
  EXPECT_EQ(c->GetScreenX(), 50);
}

// Extreme positions from scripts must not overflow.
TEST_F(GeometryTest, HugeValuesStayInRange) {
  TFillControl* c = Make("c", {0, 0, 1, 1});
  // Left plus width would pass INT32_MAX, so the right edge must stop there; the invalidate and
  // frame then run over that rectangle.
  c->SetBounds(INT32_MAX - 1, INT32_MIN + 1, INT32_MAX, INT32_MAX);
  const TRect b = c->GetBoundsRect();
  EXPECT_EQ(b.Right, INT32_MAX);
  EXPECT_LE(b.Left, b.Right);
  c->Invalidate();
  Frame();
}

TEST_F(GeometryTest, VisibilityNeedsAChainOfVisibleParentsUpToAScreen) {
  TFillControl* loose = scene.New<TFillControl>();
  // With no parent, a control keeps its own visible flag yet counts as invisible and cannot be
  // hit.
  EXPECT_TRUE(loose->OwnVisible());
  EXPECT_FALSE(loose->GetVisible());
  EXPECT_EQ(loose->HitTest({0, 0}, 29), nullptr);
  TFillControl* p = Make("p", {0, 0, 10, 10});
  TFillControl* c = Make("c", p, {0, 0, 5, 5});
  EXPECT_TRUE(c->GetVisible());
  p->SetVisible(false);
  EXPECT_FALSE(c->GetVisible());
  EXPECT_FALSE(c->GetFlagProp(PR_VISIBLE));
  EXPECT_TRUE(c->OwnVisible());
  TMiraCabinet* cab = scene.New<TMiraCabinet>();
  cab->SetParent(&Screen());
  p->SetVisible(true);
  p->SetParent(cab);
  EXPECT_FALSE(c->GetVisible());
  EXPECT_TRUE(c->IsInCabinet());
  // The double negative asserts that p, now under the cabinet, is in it as well.
  EXPECT_FALSE(p->IsInCabinet() == false);
}

}  // namespace
}  // namespace mira::test
