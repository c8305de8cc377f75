// Image sets drawn into the screen, compared pixel by pixel with pictures built from the
// drawing formulas.
#include "component_fixture.h"
#include "components/custom_images.h"

namespace mira::test {
namespace {

using ImageDrawTest = ComponentTest;

TestFrame Masked(int32_t w, int32_t h) {
  TestFrame f = Gradient(w, h, 7);
  for (int32_t i = 0; i < w * h; ++i) f.mask.push_back(uint8_t(i * 37 % 256));
  f.mask[0] = 0;
  f.mask[1] = 255;
  return f;
}

TestFrame Keyed(int32_t w, int32_t h) {
  TestFrame f = Gradient(w, h, 3);
  for (int32_t i = 0; i < w * h; i += 3) f.px[size_t(i)] = 0x00FF00;
  f.key = 0x00FF00;
  return f;
}

TEST_F(ImageDrawTest, AlphaMaskKeyAndFlipVariants) {
  Write("plain.rim", MakeRim({Gradient(5, 4)}));
  Write("masked.rim", MakeRim({Masked(5, 4)}));
  Write("keyed.rim", MakeRim({Keyed(5, 4)}));
  // Something under the image, so that blends have a destination to mix with.
  Write("under.rim", MakeRim({Gradient(20, 12, 99)}));
  struct Case {
    const char* file;
    int32_t alpha;
    bool flip_h, flip_v;
  };
  const Case cases[] = {
      {"plain.rim", 255, false, false},  {"plain.rim", 128, false, false}, {"plain.rim", 300, false, false},
      {"plain.rim", 255, true, false},   {"plain.rim", 77, false, true},   {"plain.rim", 400, true, true},
      {"masked.rim", 255, false, false}, {"masked.rim", 100, true, false}, {"masked.rim", 356, false, true},
      {"keyed.rim", 255, false, false},  {"keyed.rim", 200, true, true},   {"keyed.rim", 290, false, false},
      {"plain.rim", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " alpha " + std::to_string(c.alpha) + (c.flip_h ? " H" : "") +
                 (c.flip_v ? " V" : ""));
    TMiraImages* under = Make<TMiraImages>("a_under");
    under->SetStrProp(PR_SOURCE, "under.rim");
    under->SetIntProp(PR_LEFT, 8);
    under->SetIntProp(PR_TOP, 6);
    TMiraImages* img = Make<TMiraImages>("b_img");  // drawn after a_under
    img->SetStrProp(PR_SOURCE, c.file);
    img->SetIntProp(PR_LEFT, 11);
    img->SetIntProp(PR_TOP, 9);
    img->SetIntProp(PR_ALPHA, c.alpha);
    img->SetFlagProp(PR_FLIPH, c.flip_h);
    img->SetFlagProp(PR_FLIPV, c.flip_v);
    EXPECT_EQ(img->Width(), 5);
    EXPECT_EQ(img->Height(), 4);
    TPicture expected = Background();
    Paint(expected, Decoded(MakeRim({Gradient(20, 12, 99)}), 0), 8, 6, 255);
    const std::string rim = std::string(c.file) == "plain.rim"    ? MakeRim({Gradient(5, 4)})
                            : std::string(c.file) == "masked.rim" ? MakeRim({Masked(5, 4)})
                                                                  : MakeRim({Keyed(5, 4)});
    // A flipped control's anchor counts from its far edge, so it is placed where it says.
    Paint(expected, Decoded(rim, 0), img->GetScreenX(), img->GetScreenY(), c.alpha, c.flip_h, c.flip_v);
    const TPicture shown = Shown();
    EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected);
    scene.Free(img);
    scene.Free(under);
  }
}

TEST_F(ImageDrawTest, ZoomStretchesAndExplicitSizeWins) {
  Write("a.rim", MakeRim({Gradient(4, 3)}));
  TMiraImages* img = Make<TMiraImages>("img");
  img->SetIntProp(PR_ZOOMX, 512);
  img->SetIntProp(PR_ZOOMY, 768);
  img->SetStrProp(PR_SOURCE, "a.rim");
  img->SetIntProp(PR_LEFT, 2);
  img->SetIntProp(PR_TOP, 1);
  EXPECT_EQ(img->Width(), 8);
  EXPECT_EQ(img->Height(), 9);
  EXPECT_EQ(img->GetIntProp(PR_ORIGWIDTH), 4);
  EXPECT_EQ(img->GetIntProp(PR_ORIGHEIGHT), 3);
  const TPicture src = Decoded(MakeRim({Gradient(4, 3)}), 0);
  TPicture expected = Background();
  // Stretching steps through the source in 16.16 fixed point, truncated.
  const int64_t step_x = 65536 * 4 / 8, step_y = 65536 * 3 / 9;
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 8; ++x)
      expected.At(2 + x, 1 + y) = src.At(int32_t(x * step_x >> 16), int32_t(y * step_y >> 16));
  TPicture shown = Shown();
  EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected);

  // An explicit width stretches the picture and sets the zoom aside; a new source then measures
  // 0 wide until a zoom is set again.
  img->SetIntProp(PR_WIDTH, 12);
  EXPECT_EQ(img->GetIntProp(PR_ZOOMX), 0);
  Write("b.rim", MakeRim({Gradient(6, 3, 5)}));
  img->SetStrProp(PR_SOURCE, "b.rim");
  EXPECT_EQ(img->Width(), 0);
  EXPECT_EQ(img->Height(), 9);
  img->SetIntProp(PR_ZOOMX, 256);
  EXPECT_EQ(img->Width(), 0);  // recomputed at the next update
  Frame();
  EXPECT_EQ(img->Width(), 6);
  for (int32_t z : {0, -40}) {
    img->SetIntProp(PR_ZOOMX, z);
    EXPECT_EQ(img->GetIntProp(PR_ZOOMX), 1) << z;
  }
}

TEST_F(ImageDrawTest, ZoomedChildrenMeasureInTheParentsDisplayedPixels) {
  Write("p.rim", MakeRim({Gradient(10, 10)}));
  Write("c.rim", MakeRim({Gradient(3, 3, 1)}));
  TMiraImages* parent = Make<TMiraImages>("parent");
  parent->SetIntProp(PR_ZOOMX, 384);
  parent->SetStrProp(PR_SOURCE, "p.rim");
  ASSERT_EQ(parent->Width(), 15);
  TMiraImages* child = Make<TMiraImages>("child", parent);
  child->SetIntProp(PR_ZOOMX, 384);
  child->SetFlagProp(PR_POSZOOMED, true);
  child->SetStrProp(PR_SOURCE, "c.rim");
  child->SetIntProp(PR_LEFT, 4);
  Frame();
  // d = round(65536 x 10 / 15) = 43691; left = 4 x 65536 div d = 5 (+1, the remainder 43689 is
  // above 32767); right = 7 x 65536 div d = 10 (+1, a remainder): 6..11.
  EXPECT_EQ(child->Width(), 5);
  EXPECT_EQ(child->GetScreenX(), parent->GetScreenX() + 6);
  child->SetFlagProp(PR_POSZOOMED, false);
  Frame();
  EXPECT_EQ(child->Width(), 4);  // 3 x 384 div 256
  // A zoom change of the parent makes its zoomed children measure again.
  child->SetFlagProp(PR_POSZOOMED, true);
  Frame();
  parent->SetIntProp(PR_ZOOMX, 256);
  child->SetIntProp(PR_ZOOMX, 256);
  Frame();
  EXPECT_EQ(child->Width(), 3);
}

TEST_F(ImageDrawTest, RotationPaintsAndRepaintsBeyondTheBoundsRectangle) {
  // A horizontal bar turned a quarter about its centre stands upright, outside its own rectangle.
  Write("bar.rim", MakeRim({Solid(9, 1, 0xFF0000)}));
  TMiraImages* img = Make<TMiraImages>("img");
  img->SetStrProp(PR_SOURCE, "bar.rim");
  img->SetIntProp(PR_OFFSETX, 4);
  img->SetIntProp(PR_LEFT, 20);
  img->SetIntProp(PR_TOP, 20);
  img->SetIntProp(PR_ANGLE, 64);
  EXPECT_EQ(img->GetBoundsRect(), Rect(16, 20, 25, 21));
  const TRect paint = img->PaintBounds();
  EXPECT_LE(paint.Top, 16);
  EXPECT_GE(paint.Bottom, 25);
  Frame();
  scene.ClearDirtyRects();
  // Repaint only a strip above the bounds rectangle: the turned bar must appear in it.
  Screen().AddDirtyRect(Rect(0, 10, 64, 18));
  scene.Draw();
  const uint32_t red = uint32_t(Screen().Surface.ColorToPixel(0x0000FF));
  int red_in_strip = 0;
  for (int32_t y = 10; y < 18; ++y)
    for (int32_t x = 18; x < 22; ++x) red_in_strip += (Screen().Surface.GetPixel(x, y) & 0xFFFFFF) == red;
  EXPECT_GE(red_in_strip, 2);
  TDIBX ref;
  ref.SetSize(kW, kH, 32);
  ref.Fill(uint32_t(ref.ColorToPixel(kBackground)));
  TDIBX bar;
  bar.SetSize(9, 1, 32);
  bar.Fill(red);
  ref.DrawRotate(20, 20, 256, 256, &bar, Rect(0, 0, 9, 1), 4, 0, 64, false, false, false, 255);
  TPicture shown = Shown();
  EXPECT_TRUE(shown == Capture(ref)) << FirstDifference(shown, Capture(ref));
  // Moving the turned image repaints where it stood, above and below its rectangle too.
  scene.ClearDirtyRects();
  img->SetIntProp(PR_LEFT, 50);
  scene.Draw();
  for (int32_t y = 14; y < 27; ++y)
    for (int32_t x = 18; x < 22; ++x) EXPECT_NE(Screen().Surface.GetPixel(x, y) & 0xFFFFFF, red) << x << "," << y;
}

TEST_F(ImageDrawTest, CaptureMaskDecidesTheHit) {
  TestFrame f = Gradient(4, 2);
  f.mask = {0, 0, 255, 255, 0, 0, 255, 255};
  Write("half.rim", MakeRim({f}));
  TMiraImages* img = Make<TMiraImages>("img");
  img->SetStrProp(PR_SOURCE, "half.rim");
  img->SetIntProp(PR_LEFT, 10);
  img->SetIntProp(PR_TOP, 10);
  const uint32_t all = TMiraBaseList::kMaskHover;
  auto hit = [&](int32_t dx, int32_t dy) {
    return Screen().HitTest({img->GetScreenX() + dx, img->GetScreenY() + dy}, all) == img;
  };
  EXPECT_TRUE(hit(0, 0));  // without PR_CAPTUREMASK the whole rectangle counts
  img->SetFlagProp(PR_CAPTUREMASK, true);
  EXPECT_FALSE(hit(0, 0));
  EXPECT_TRUE(hit(3, 1));
  img->SetFlagProp(PR_FLIPH, true);  // the opaque half is now on the left
  EXPECT_TRUE(hit(0, 0));
  EXPECT_FALSE(hit(3, 1));
  img->SetIntProp(PR_ZOOMX, 512);
  Frame();
  ASSERT_EQ(img->Width(), 8);
  EXPECT_TRUE(hit(3, 1));   // source column 3 - 3 * 256 / 512 = 2
  EXPECT_FALSE(hit(4, 1));  // source column 1
  EXPECT_FALSE(hit(8, 1));  // outside
  // Turned half round about its first pixel, the picture lies up and left of its anchor point;
  // a point hits the pixel drawn under it.
  img->SetFlagProp(PR_FLIPH, false);
  img->SetIntProp(PR_ZOOMX, 256);
  img->SetIntProp(PR_ANGLE, 128);
  Frame();
  auto turned = [&](int32_t dx, int32_t dy) { return Screen().HitTest({10 + dx, 10 + dy}, all) == img; };
  EXPECT_TRUE(turned(-3, -1));   // source (3, 1)
  EXPECT_TRUE(turned(-2, 0));    // source (2, 0)
  EXPECT_FALSE(turned(-1, -1));  // source (1, 1): transparent
  EXPECT_FALSE(turned(1, 1));    // outside the turned picture
  TDIBX& surface = Screen().Surface;
  const uint32_t drawn = surface.GetPixel(10 - 3, 10 - 1) & 0xFFFFFF;
  const TPicture src = Decoded(MakeRim({f}), 0);
  EXPECT_EQ(drawn, src.At(3, 1));
}

}  // namespace
}  // namespace mira::test
