// The short cuts of drawing: the grid that picks the children a repainted rectangle can touch,
// and the screen positions remembered during a drawing pass. Both must leave the picture
// exactly as working everything out afresh would.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "scene/child_areas.h"
#include "scene_fixture.h"

namespace mira::test {
namespace {

// What the grid must answer: every child whose bounds pass drawing's edge test, ascending.
std::vector<uint32_t> EveryChildMeeting(const std::vector<TRect>& bounds, const TRect& r) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < bounds.size(); ++i) {
    const TRect& p = bounds[i];
    if (p.Left < r.Right && p.Right > r.Left && p.Top < r.Bottom && p.Bottom > r.Top) out.push_back(uint32_t(i));
  }
  return out;
}

TEST(ChildAreas, AnswersAsTheEdgeTestOverEveryChild) {
  const TRect area = Rect(0, 0, 200, 150);
  const std::vector<TRect> bounds = {
      Rect(10, 10, 30, 30),                       // one cell
      Rect(60, 60, 70, 70),                       // on a cell corner
      Rect(0, 0, 200, 150),                       // every cell
      Rect(-50, -40, -10, -5),                    // above and left of the area
      Rect(190, 140, 400, 300),                   // reaching beyond it
      Rect(INT32_MIN, 5, INT32_MAX, 6),           // as wide as can be
      Rect(80, 90, 80, 120),                      // no width
      Rect(100, 30, 90, 40),                      // reversed: lets through rectangles around 90..100
      Rect(0, 0, 0, 0),                           // a hidden child
      Rect(63, 0, 65, 150),                       // across a column edge
      Rect(120, 149, 130, 150),                   // the last row
  };
  TChildAreas grid;
  grid.Build(bounds, area);
  ASSERT_EQ(grid.Count(), bounds.size());
  const TRect queries[] = {
      Rect(0, 0, 200, 150),   Rect(12, 12, 14, 14),   Rect(64, 64, 65, 65), Rect(85, 20, 105, 50),
      Rect(89, 29, 101, 41),  Rect(-100, -100, 0, 0), Rect(199, 149, 200, 150), Rect(60, 0, 66, 10),
      Rect(70, 100, 90, 110), Rect(0, 5, 1, 6),       Rect(300, 300, 310, 310), Rect(0, 0, 64, 64),
      Rect(5, 5, 5, 20),      // empty: tried against every child
  };
  for (const TRect& q : queries)
    EXPECT_EQ(grid.Touching(q), EveryChildMeeting(bounds, q)) << q.Left << "," << q.Top << "," << q.Right << ","
                                                              << q.Bottom;
}

TEST(ChildAreas, ManyChildrenAndRebuilds) {
  uint32_t seed = 7;
  const auto next = [&](int32_t n) {
    seed = seed * 1103515245u + 12345u;
    return int32_t((seed >> 8) % uint32_t(n));
  };
  TChildAreas grid;
  for (int round = 0; round < 3; ++round) {
    // A different area each time: the grid takes the new shape, and nothing of the last build stays.
    const TRect area = Rect(round * 7, -round * 5, 320 + round * 100, 240 - round * 40);
    std::vector<TRect> bounds;
    for (int i = 0; i < 300 + round * 50; ++i) {
      const int32_t x = next(400) - 40, y = next(300) - 30;
      bounds.push_back(Rect(x, y, x + next(60) - 5, y + next(60) - 5));  // a few reversed ones
    }
    grid.Build(bounds, area);
    for (int i = 0; i < 200; ++i) {
      const int32_t x = next(400) - 40, y = next(300) - 30;
      const TRect q = Rect(x, y, x + 1 + next(150), y + 1 + next(150));
      ASSERT_EQ(grid.Touching(q), EveryChildMeeting(bounds, q)) << round << " " << i;
    }
  }
}

// A control that runs something once when it draws, to change the scene in the middle of a pass.
class TSideEffectControl : public TFillControl {
 public:
  using TFillControl::TFillControl;
  void Draw() override {
    if (on_draw) std::exchange(on_draw, nullptr)();
    TFillControl::Draw();
  }
  std::function<void()> on_draw;
};

class DrawCacheTest : public SceneTest {
 protected:
  // A parent with a child and a grandchild, all drawn once so that positions were worked out.
  struct TTree {
    TFillControl *parent, *child, *grandchild;
  };
  static TTree MakeTree(TMiraBaseList& scene) {
    TMiraBase& screen = *scene.ActiveScreen();
    auto make = [&](const char* name, TMiraControl* parent, TRect r, int32_t color) {
      TFillControl* c = scene.New<TFillControl>();
      c->SetName(name);
      c->SetParent(parent);
      c->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
      c->SetIntProp(PR_COLOR, color);
      return c;
    };
    TTree tree;
    tree.parent = make("p", &screen, {8, 6, 48, 40}, 0x0000FF);
    tree.child = make("c", tree.parent, {4, 3, 24, 20}, 0x00FF00);
    tree.grandchild = make("g", tree.child, {2, 2, 8, 7}, 0xFF0000);
    return tree;
  }
};

// Each change is made after a frame has been drawn, then drawn; the picture must equal that of a
// scene in which the change was made before anything was drawn. Fields the test class keeps to
// itself are changed between two repaints, as a real control changes them.
TEST_F(DrawCacheTest, ChangesBetweenFramesMoveWhatIsDrawn) {
  struct Case {
    const char* name;
    std::function<void(TTree&, TMiraBaseList&)> change;
  };
  const Case cases[] = {
      {"move parent", [](TTree& t, TMiraBaseList&) { t.parent->SetIntProp(PR_LEFT, 15); }},
      {"move parent up", [](TTree& t, TMiraBaseList&) { t.parent->SetIntProp(PR_TOP, 1); }},
      {"parent bounds", [](TTree& t, TMiraBaseList&) { t.parent->SetBounds(2, 9, 50, 30); }},
      {"parent anchor", [](TTree& t, TMiraBaseList&) { t.parent->SetIntProp(PR_OFFSETX, 5); }},
      {"child anchor", [](TTree& t, TMiraBaseList&) { t.child->SetIntProp(PR_OFFSETY, -4); }},
      {"parent scroll",
       [](TTree& t, TMiraBaseList&) {
         t.parent->Invalidate();
         t.parent->scroll_x = 3, t.parent->scroll_y = -2;
         t.parent->PositionChanged();
         t.parent->Invalidate();
       }},
      {"parent zoom with anchor",
       [](TTree& t, TMiraBaseList&) {
         t.parent->SetIntProp(PR_OFFSETX, 8);
         t.parent->Invalidate();
         t.parent->zoom_x = 128;
         t.parent->Invalidate();
       }},
      {"child position zoomed",
       [](TTree& t, TMiraBaseList&) {
         t.child->zoom_x = 512;
         t.child->SetFlagProp(PR_POSZOOMED, true);
       }},
      {"parent flipped",
       [](TTree& t, TMiraBaseList&) {
         t.parent->SetIntProp(PR_OFFSETX, 2);
         t.parent->Invalidate();
         t.parent->flip_h = true;
         t.parent->Invalidate();
       }},
      {"child to the screen", [](TTree& t, TMiraBaseList& s) { t.child->SetParent(s.ActiveScreen()); }},
      {"grandchild to the parent", [](TTree& t, TMiraBaseList&) { t.grandchild->SetParent(t.parent); }},
      {"parent hidden", [](TTree& t, TMiraBaseList&) { t.parent->SetVisible(false); }},
      {"child clipped",
       [](TTree& t, TMiraBaseList&) {
         t.child->SetIntProp(PR_CLIPWIDTH, 5);
         t.child->SetIntProp(PR_CLIPHEIGHT, 4);
       }},
      {"child film offset",
       [](TTree& t, TMiraBaseList&) {
         class TStill : public TMiraMotion {
          public:
           bool Update(TMiraControl&, int32_t) override { return false; }
           void Restart() override {}
           bool Playing() const override { return true; }
         };
         t.child->Invalidate();
         t.child->AttachMotion(std::make_unique<TStill>());
         t.child->SetMotionOffset(9, 1);
         t.child->Invalidate();
       }},
  };
  for (const Case& c : cases) {
    TMiraBaseList changed{kW, kH}, fresh{kW, kH};
    TTree a = MakeTree(changed);
    changed.Draw();
    changed.ClearDirtyRects();
    c.change(a, changed);
    changed.Draw();
    TTree b = MakeTree(fresh);
    c.change(b, fresh);
    fresh.Draw();
    EXPECT_EQ(Picture(*changed.ActiveScreen()), Picture(*fresh.ActiveScreen())) << c.name;
    EXPECT_EQ(a.grandchild->GetBoundsRect(), b.grandchild->GetBoundsRect()) << c.name;
  }
}

// Something drawn early in a pass moves a control drawn later: the later one is drawn where it
// now is, not where the pass found it.
TEST_F(DrawCacheTest, AMoveDuringAPassIsSeenByWhatDrawsAfterIt) {
  Screen().SetIntProp(PR_COLOR, 0);
  auto* first = scene.New<TSideEffectControl>();
  first->SetParent(&Screen());
  first->SetBounds(0, 0, 4, 4);
  first->SetIntProp(PR_COLOR, 0x0000FF);
  TFillControl* parent = Make("p", {20, 10, 40, 30}, 0x00FF00);
  parent->SetIntProp(PR_PRIORITY, 1);
  TFillControl* child = Make("c", parent, {0, 0, 5, 5}, 0xFFFFFF);
  first->on_draw = [&] { parent->SetIntProp(PR_LEFT, 24); };
  Screen().AddFullDirtyRect();
  scene.Draw();
  EXPECT_EQ(child->GetBoundsRect(), Rect(24, 10, 29, 15));
  EXPECT_EQ(Pixel(24, 10), 0xFFFFFFu);  // the child, with its parent
  EXPECT_EQ(Pixel(28, 14), 0xFFFFFFu);
  EXPECT_EQ(Pixel(29, 14), 0x00FF00u);
  EXPECT_EQ(Pixel(20, 10), 0x000000u);  // where the parent was: background
}

// Positions asked for outside drawing are always worked out afresh, even from fields a class
// keeps to itself and changes without telling anyone.
TEST_F(DrawCacheTest, PositionsOutsideDrawingFollowUnannouncedChanges) {
  TFillControl* p = Make("p", {10, 10, 40, 40});
  TFillControl* c = Make("c", p, {3, 4, 8, 9});
  Frame();
  EXPECT_EQ(c->GetScreenX(), 13);
  p->scroll_x = 2;
  EXPECT_EQ(c->GetScreenX(), 11);
  p->zoom_x = 512;
  p->SetIntProp(PR_OFFSETX, 1);
  Frame();
  p->flip_h = true;  // anchor Width - 2*1 - 1 = 27
  EXPECT_EQ(p->GetScreenX(), 10 - 27);
  EXPECT_EQ(c->GetScreenX(), 10 - 27 + 3 - 2);
}

}  // namespace
}  // namespace mira::test
