// Dirty rectangles, drawing order and clipping.
#include <gtest/gtest.h>

#include "scene/pattern_surfaces.h"
#include "scene_fixture.h"

namespace mira::test {
namespace {

TEST(ClipList, MergesNearRectangles) {
  struct Case {
    std::vector<TRect> added;
    std::vector<TRect> result;
  };
  const Case cases[] = {
      {{Rect(0, 0, 10, 10), Rect(29, 0, 39, 10)}, {Rect(0, 0, 39, 10)}},                   // 19 apart
      {{Rect(0, 0, 10, 10), Rect(30, 0, 40, 10)}, {Rect(0, 0, 40, 10)}},                   // 20 apart
      {{Rect(0, 0, 10, 10), Rect(31, 0, 41, 10)}, {Rect(0, 0, 10, 10), Rect(31, 0, 41, 10)}},  // 21
      {{Rect(0, 0, 10, 10), Rect(0, 31, 10, 41)}, {Rect(0, 0, 10, 10), Rect(0, 31, 10, 41)}},
      {{Rect(0, 0, 10, 10), Rect(2, 2, 5, 5)}, {Rect(0, 0, 10, 10)}},                      // inside
      // the union of the first two now reaches the third
      {{Rect(0, 0, 10, 10), Rect(100, 0, 110, 10), Rect(30, 0, 80, 10)},
       {Rect(0, 0, 110, 10)}},
      // merging with the second does not reach the first (30 apart)
      {{Rect(0, 0, 10, 10), Rect(100, 0, 110, 10), Rect(40, 0, 80, 10)},
       {Rect(0, 0, 10, 10), Rect(40, 0, 110, 10)}},
      {{Rect(0, 0, 10, 10), Rect(200, 0, 210, 10), Rect(0, 100, 10, 110)},
       {Rect(0, 0, 10, 10), Rect(200, 0, 210, 10), Rect(0, 100, 10, 110)}},
  };
  for (const Case& c : cases) {
    TClipList l;
    for (const TRect& r : c.added) l.Add(r);
    EXPECT_EQ(l.Rects(), c.result);
  }
}

using DrawTest = SceneTest;

TEST_F(DrawTest, ScreenClampsDirtyRectangles) {
  scene.ClearDirtyRects();
  Screen().AddDirtyRect(Rect(-10, -10, 5, 5));
  Screen().AddDirtyRect(Rect(100, 100, 200, 200));  // outside: nothing
  EXPECT_EQ(Screen().DirtyRects.Rects(), (std::vector<TRect>{Rect(0, 0, 5, 5)}));
}

TEST_F(DrawTest, ChangesInvalidateOldAndNewArea) {
  TFillControl* c = Make("c", {0, 0, 4, 4});
  scene.ClearDirtyRects();
  c->SetIntProp(PR_LEFT, 40);
  EXPECT_EQ(Screen().DirtyRects.Rects(), (std::vector<TRect>{Rect(0, 0, 4, 4), Rect(40, 0, 44, 4)}));
  scene.ClearDirtyRects();
  c->SetIntProp(PR_LEFT, 40);  // unchanged
  c->SetStrProp(PR_TAG, "x");
  EXPECT_EQ(Screen().DirtyRects.Count(), 0);
  c->SetVisible(false);
  EXPECT_EQ(Screen().DirtyRects.Rects(), (std::vector<TRect>{Rect(40, 0, 44, 4)}));
  scene.ClearDirtyRects();
  c->SetIntProp(PR_LEFT, 0);  // invisible: nothing to repaint
  EXPECT_EQ(Screen().DirtyRects.Count(), 0);
  TFillControl* other = Make("o", scene.InactiveScreen(), {1, 1, 3, 3});
  scene.ClearDirtyRects();
  other->SetIntProp(PR_TOP, 2);
  EXPECT_EQ(Screen().DirtyRects.Count(), 0);
  EXPECT_EQ(scene.InactiveScreen()->DirtyRects.Count(), 1);
}

TEST_F(DrawTest, InvalidateIsCutByParentAndClip) {
  TFillControl* p = Make("p", {10, 10, 30, 30});
  TFillControl* c = Make("c", p, {15, 15, 40, 40});  // reaches beyond its parent
  scene.ClearDirtyRects();
  c->Invalidate();
  EXPECT_EQ(Screen().DirtyRects.Rects(), (std::vector<TRect>{Rect(25, 25, 30, 30)}));
  scene.ClearDirtyRects();
  c->SetIntProp(PR_CLIPWIDTH, 2);
  c->SetIntProp(PR_CLIPHEIGHT, 3);
  scene.ClearDirtyRects();
  c->Invalidate();
  EXPECT_EQ(Screen().DirtyRects.Rects(), (std::vector<TRect>{Rect(25, 25, 27, 28)}));
  scene.ClearDirtyRects();
  c->SetIntProp(PR_CLIPLEFT, 10);  // clip outside the parent: nothing left
  scene.ClearDirtyRects();
  c->Invalidate();
  EXPECT_EQ(Screen().DirtyRects.Count(), 0);
}

TEST_F(DrawTest, OrderAndClipping) {
  Screen().SetIntProp(PR_COLOR, 0x000000);
  TFillControl* back = Make("back", {0, 0, 20, 20}, 0x0000FF);
  TFillControl* front = Make("front", {10, 10, 30, 30}, 0x00FF00);
  TFillControl* child = Make("child", back, {15, 15, 40, 40}, 0xFF0000);  // cut by back
  TFillControl* clipped = Make("clipped", {40, 0, 60, 20}, 0x808080);
  clipped->SetIntProp(PR_CLIPLEFT, 5);
  clipped->SetIntProp(PR_CLIPTOP, 5);
  clipped->SetIntProp(PR_CLIPWIDTH, 4);
  clipped->SetIntProp(PR_CLIPHEIGHT, 4);
  (void)child;
  front->SetIntProp(PR_PRIORITY, 1);
  Frame();
  struct Probe {
    int x, y;
    uint32_t rgb;  // surface pixels are 0x00RRGGBB
  };
  const Probe probes[] = {
      {5, 5, 0xFF0000},     // back (Windows colour 0x0000FF is red)
      {12, 12, 0x00FF00},   // front over back
      {17, 17, 0x00FF00},   // front over back's child
      {17, 5, 0xFF0000},    // back; its child starts at 15 but lies below y 15 only
      {16, 16, 0x00FF00},
      {25, 25, 0x00FF00},   // the child is cut by its parent; front is here
      {35, 35, 0x000000},   // the child does not paint outside its parent
      {44, 4, 0x000000},    // outside the clip rectangle
      {45, 5, 0x808080},    // inside it
      {48, 8, 0x808080},
      {49, 9, 0x000000},
      {63, 47, 0x000000},
  };
  for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.rgb) << p.x << "," << p.y;
}

TEST_F(DrawTest, OnlyDirtyRectanglesAreRepainted) {
  Screen().SetIntProp(PR_COLOR, 0);
  TFillControl* a = Make("a", {0, 0, 10, 10}, 0xFFFFFF);
  Frame();
  // Paint over the surface behind the scene's back; only the dirty area is restored.
  Screen().Surface.Fill(0x123456);
  a->SetIntProp(PR_LEFT, 50);
  Frame();
  EXPECT_EQ(Pixel(5, 5), 0u);          // the old area, repainted with the background
  EXPECT_EQ(Pixel(55, 5), 0xFFFFFFu);  // the new area
  EXPECT_EQ(Pixel(30, 30), 0x123456u);  // untouched
}

TEST_F(DrawTest, BackgroundIsSkippedForANegativeColour) {
  Screen().SetIntProp(PR_COLOR, -1);
  Screen().Surface.Fill(0x123456);
  Screen().AddFullDirtyRect();
  Frame();
  EXPECT_EQ(Pixel(1, 1), 0x123456u);
}

TEST_F(DrawTest, HighlightDrawsACheckerFrame) {
  Screen().SetIntProp(PR_COLOR, 0x0000FF);
  TFillControl* a = Make("a", {4, 4, 14, 14}, 0x00FF00);
  a->SetHighlighted(true);
  Frame();
  EXPECT_EQ(Pixel(4, 4), 0xFFFFFFu);
  EXPECT_EQ(Pixel(5, 4), 0x000000u);
  EXPECT_EQ(Pixel(5, 5), 0xFFFFFFu);
  EXPECT_EQ(Pixel(6, 6), 0x00FF00u);  // inside the 2-pixel frame
  EXPECT_EQ(Pixel(3, 3), 0xFF0000u);
}

TEST_F(DrawTest, ActiveScreenPaintsIntoThePresentationSurface) {
  TDIBX present;
  present.SetSize(kW, kH, 32);
  scene.SetPresentationSurface(&present);
  Screen().SetIntProp(PR_COLOR, 0x00FF00);
  Make("a", {0, 0, 4, 4}, 0xFFFFFF);
  scene.InactiveScreen()->SetIntProp(PR_COLOR, 0x0000FF);
  Frame();
  EXPECT_EQ(present.GetPixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(present.GetPixel(10, 10) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(scene.InactiveScreen()->Surface.GetPixel(10, 10) & 0xFFFFFF, 0xFF0000u);
  ASSERT_NE(scene.SetActiveScreen(scene.ActiveIndex(), WP_FADE, true, false, 0, 100), nullptr);
  EXPECT_EQ(Screen().GetDrawSurface(), &Screen().Surface);
}

TEST_F(DrawTest, FreeingAControlRepaintsItsArea) {
  Screen().SetIntProp(PR_COLOR, 0);
  TFillControl* a = Make("a", {0, 0, 10, 10}, 0xFFFFFF);
  Frame();
  scene.Free(a);
  Frame();
  EXPECT_EQ(Pixel(5, 5), 0u);
}

TEST_F(DrawTest, ReleasedSurfacesDrawNothingUntilRecreated) {
  Screen().SetIntProp(PR_COLOR, 0x00FF00);
  scene.ReleaseSurfaces();
  Screen().Surface.Release();
  Screen().AddFullDirtyRect();
  Frame();  // an empty surface: nothing to paint into
  scene.RecreateSurfaces();
  EXPECT_EQ(Screen().DirtyRects.Rects(), (std::vector<TRect>{Rect(0, 0, kW, kH)}));
  Frame();
  EXPECT_EQ(Pixel(kW - 1, kH - 1), 0x00FF00u);
}

TEST(PatternSurfaces, Checkers) {
  TDIBX& h = HighlightPattern();
  EXPECT_EQ(h.Width(), 2);
  EXPECT_EQ(h.GetPixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(h.GetPixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(h.GetPixel(1, 0) & 0xFFFFFF, 0u);
  TDIBX& t = TransparencyPattern();
  const struct {
    int x, y;
    uint32_t rgb;
  } probes[] = {{0, 0, 0xC0C0C0}, {15, 15, 0xC0C0C0}, {16, 0, 0x808080}, {0, 16, 0x808080}, {31, 31, 0xC0C0C0}};
  for (const auto& p : probes) EXPECT_EQ(t.GetPixel(p.x, p.y) & 0xFFFFFF, p.rgb) << p.x << "," << p.y;
}

}  // namespace
}  // namespace mira::test
