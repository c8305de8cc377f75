// Tiles fill their rectangle with a scrolled texture, close or spaced; boxes draw a border and
// a fill by the alpha rules.
#include "component_fixture.h"
#include "components/box.h"
#include "components/custom_images.h"
#include "components/tile.h"

namespace mira::test {
namespace {

using TileTest = ComponentTest;
using BoxTest = ComponentTest;

// Each case builds a fresh tile at (4, 6), 23 x 17, on the background, and works out every pixel
// it should show from the decoded source. The expected pixel is blended with DrawPixel at the
// case's alpha, then compared with the picture actually shown.
TEST_F(TileTest, TextureFillsTheRectangleFromTheScrollPosition) {
  const std::string rim = MakeRim({Gradient(5, 3)});
  Write("t.rim", rim);
  const TPicture src = Decoded(rim, 0);
  struct Case {
    int32_t scroll_x, scroll_y, gap_x, gap_y, alpha;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 255}, {7, -2, 0, 0, 255}, {3, 1, 2, 1, 255},  // gaps below half a tile still fill
      {2, 1, 0, 0, 120}, {-4, 5, 0, 0, 300}, {1, 0, 3, 2, 255},
      {-3, 4, 4, 0, 90}, {0, 2, 0, 7, 280},  // spaced: half a tile or more
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.scroll_x << "," << c.scroll_y << " gap " << c.gap_x << "," << c.gap_y
                                      << " alpha " << c.alpha);
    TMiraTile* tile = Make<TMiraTile>("tile");
    tile->SetStrProp(PR_SOURCE, "t.rim");
    tile->SetBounds(4, 6, 23, 17);
    tile->SetIntProp(PR_SCROLLX, c.scroll_x);
    tile->SetIntProp(PR_SCROLLY, c.scroll_y);
    tile->SetIntProp(PR_DISTANCEX, c.gap_x);
    tile->SetIntProp(PR_DISTANCEY, c.gap_y);
    tile->SetIntProp(PR_ALPHA, c.alpha);
    Frame();
    EXPECT_EQ(tile->Width(), 23);  // a tile keeps the size it was given
    // Gaps count only once twice the gap reaches a source side. With the 5 x 3 gradient, gap (2,
    // 1) gives 4 < 5 and 2 < 3, so the tile still packs close. Gap (3, 2) gives 6 >= 5, so it is
    // spaced.
    const bool spaced = c.gap_x * 2 >= src.w || c.gap_y * 2 >= src.h;
    TPicture expected = Background();
    for (int32_t y = 0; y < 17; ++y)
      for (int32_t x = 0; x < 23; ++x) {
        int32_t u, v;
        if (spaced) {
          // Spaced, the scroll is first reduced modulo the source size and then the position
          // modulo source plus gap. For scroll -3 and gap 4, x = 0 gives u = 2 and x = 3 gives u =
          // 5 >= 5, which falls in the gap and keeps the background.
          u = Mod(x + Mod(c.scroll_x, src.w), src.w + c.gap_x);
          v = Mod(y + Mod(c.scroll_y, src.h), src.h + c.gap_y);
          if (u >= src.w || v >= src.h) continue;
        } else {
          // Close, the gaps play no part. The sum is taken in 64 bits before Mod wraps it onto the
          // source, so negative scrolls such as -4 still land inside it.
          u = Mod(int64_t(x) + c.scroll_x, src.w);
          v = Mod(int64_t(y) + c.scroll_y, src.h);
        }
        uint32_t& d = expected.At(4 + x, 6 + y);
        d = DrawPixel(d, src.At(u, v), c.alpha, -1);
      }
    const TPicture shown = Shown();
    EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected);
    // Every case makes its control under the same name "tile", so each one is freed before the
    // next is made.
    scene.Free(tile);
  }
}

// The two frames give PR_COUNT 2. The zoom is set before the bounds, to show that bounds leave it
// at 512 and that zoom leaves the width at 10.
TEST_F(TileTest, RepeatsAlwaysAndKeepsItsSizeWhenZoomed) {
  Write("t.rim", MakeRim({Gradient(4, 4), Gradient(4, 4, 9)}));
  TMiraTile* tile = Make<TMiraTile>("tile");
  tile->SetIntProp(PR_ZOOMX, 512);
  tile->SetBounds(0, 0, 10, 10);
  EXPECT_EQ(tile->GetIntProp(PR_ZOOMX), 512);  // the size does not set the zoom aside
  tile->SetStrProp(PR_SOURCE, "t.rim");
  Frame();
  EXPECT_EQ(tile->Width(), 10);
  EXPECT_TRUE(tile->GetFlagProp(PR_REPEAT));
  EXPECT_EQ(tile->GetIntProp(PR_COUNT), 2);
  // Zoomed, each source pixel covers two columns; the tile animates (delays of 1 ms).
  const TPicture src = Decoded(MakeRim({Gradient(4, 4), Gradient(4, 4, 9)}), tile->GetIntProp(PR_INDEX));
  const TPicture shown = Shown();
  for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(shown.At(x, 0), src.At(x / 2 % 4, 0)) << x;
}

// A film that only holds the control where the test puts it.
class TStillMotion : public TMiraMotion {
 public:
  // Update changes nothing and returns false, so the only movement comes from SetMotionOffset.
  // Playing stays true so the motion counts as attached and running.
  bool Update(TMiraControl&, int32_t) override { return false; }
  void Restart() override {}
  bool Playing() const override { return true; }
};

// An image set and a tile get identical settings under one parent. Only the image is expected to
// move with offsets, flips, zoom and PR_POSZOOMED.
TEST_F(TileTest, LiesAtItsLeftAndTopWhateverItsAnchorFlipsAndZoom) {
  Write("t.rim", MakeRim({Gradient(4, 4)}));
  Write("p.rim", MakeRim({Gradient(20, 16, 3)}));
  struct Case {
    int32_t offset_x, offset_y;
    bool flip_h, flip_v, pos_zoomed;
    int32_t zoom;  // the tile's and its parent's
    bool motion;   // a film adds its offset (4, -2)
  };
  const Case cases[] = {
      {3, 2, false, false, false, 256, false}, {0, 0, true, true, false, 256, false},
      {3, 2, true, false, false, 384, false},  {0, 0, false, false, true, 512, false},  // as if on the parent's picture
      {2, 1, false, true, true, 384, false},   {3, 2, true, true, true, 512, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "offset " << c.offset_x << "," << c.offset_y << " flips " << c.flip_h
                                      << c.flip_v << " poszoomed " << c.pos_zoomed << " zoom " << c.zoom);
    TMiraImages* parent = Make<TMiraImages>("parent");
    parent->SetIntProp(PR_ZOOMX, c.zoom);
    parent->SetIntProp(PR_ZOOMY, c.zoom);
    parent->SetStrProp(PR_SOURCE, "p.rim");
    parent->SetIntProp(PR_LEFT, 6);
    parent->SetIntProp(PR_TOP, 4);
    // The same settings on an image set move it; on a tile they do not.
    TMiraTile* tile = Make<TMiraTile>("tile", parent);
    TMiraImages* image = Make<TMiraImages>("image", parent);
    image->SetStrProp(PR_SOURCE, "t.rim");
    image->SetIntProp(PR_IGNOREMOUSE, IM_ALL);  // so that the hit test finds the tile below it
    tile->SetStrProp(PR_SOURCE, "t.rim");
    // SetBounds gives the tile its 7 x 6 size. The loop below sets left and top again to the same
    // 5, 3, alongside the image.
    tile->SetBounds(5, 3, 7, 6);
    for (TMiraCustomImage* ctl : {static_cast<TMiraCustomImage*>(tile), static_cast<TMiraCustomImage*>(image)}) {
      ctl->SetIntProp(PR_LEFT, 5);
      ctl->SetIntProp(PR_TOP, 3);
      ctl->SetIntProp(PR_ZOOMX, c.zoom);
      ctl->SetIntProp(PR_ZOOMY, c.zoom);
      ctl->SetIntProp(PR_OFFSETX, c.offset_x);
      ctl->SetIntProp(PR_OFFSETY, c.offset_y);
      ctl->SetFlagProp(PR_FLIPH, c.flip_h);
      ctl->SetFlagProp(PR_FLIPV, c.flip_v);
      ctl->SetFlagProp(PR_POSZOOMED, c.pos_zoomed);
      if (c.motion) {
        ctl->AttachMotion(std::make_unique<TStillMotion>());
        ctl->SetMotionOffset(4, -2);
      }
    }
    Frame();
    const int32_t dx = c.motion ? 4 : 0, dy = c.motion ? -2 : 0;
    // The expected place is the parent's screen origin, plus 5, 3, plus the film's (4, -2) when
    // one is attached. Nothing else in the case enters it.
    const int32_t x = parent->GetScreenX() + 5 + dx, y = parent->GetScreenY() + 3 + dy;
    EXPECT_EQ(tile->GetScreenX(), x);
    EXPECT_EQ(tile->GetScreenY(), y);
    EXPECT_EQ(tile->GetLocalX(), 5 + dx);
    EXPECT_EQ(tile->GetLocalY(), 3 + dy);
    // The bounds keep the 7 x 6 size unscaled, even at zoom 512.
    EXPECT_EQ(tile->GetBoundsRect(), Rect(x, y, x + 7, y + 6));
    EXPECT_EQ(parent->HitTest({x, y}, TMiraBaseList::kMaskHover), tile);
    // In every case the image must end up somewhere other than where the tile sits.
    EXPECT_TRUE(image->GetScreenX() != x || image->GetScreenY() != y);
    scene.Free(parent);
  }
}

TEST_F(BoxTest, BorderAndFillByAlpha) {
  struct Case {
    int32_t alpha, border_width, border_color, color;
  };
  const Case cases[] = {
      {255, 0, -1, 0x336699}, {255, 2, 0x0000FF, 0x336699}, {128, 1, 0x00FF00, 0x804020}, {300, 0, -1, 0x808080},
      {400, 3, 0x102030, -1}, {0, 2, 0x0000FF, 0x336699},   {512, 0, -1, 0x808080},
  };
  // bg is used only for the closing check of the alpha-300 case.
  const uint32_t bg = uint32_t(Screen().Surface.ColorToPixel(kBackground));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "alpha " << c.alpha << " border " << c.border_width);
    TMiraBox* box = Make<TMiraBox>("box");
    box->SetBounds(5, 4, 20, 12);
    box->SetIntProp(PR_ALPHA, c.alpha);
    box->SetIntProp(PR_BORDERWIDTH, c.border_width);
    box->SetIntProp(PR_BORDERCOLOR, c.border_color);
    box->SetIntProp(PR_COLOR, c.color);
    // The colour as a native pixel, scaled by the strength for additive drawing.
    auto native = [&](int32_t color) {
      uint32_t rgb = uint32_t(Screen().Surface.ColorToPixel(color));
      if (c.alpha < 256) return rgb;
      uint32_t out = 0;
      for (int sh = 0; sh < 24; sh += 8) out |= ((rgb >> sh & 255) * uint32_t(c.alpha - 256) >> 8) << sh;
      return out;
    };
    auto apply = [&](uint32_t dst, uint32_t px) {
      // Alpha 0 or below, or 512 and above, leaves the pixel alone. 255 copies it. Below 255 it
      // blends, except where the pixel already equals the colour. From 256 to 511 each channel is
      // added and capped at 255.
      if (c.alpha <= 0 || c.alpha >= 512) return dst;
      if (c.alpha == 255) return px;
      if (c.alpha < 255) return dst == px ? dst : Blend(dst, px, uint32_t(c.alpha));
      uint32_t out = 0;
      for (int sh = 0; sh < 24; sh += 8) out |= std::min<uint32_t>(255, (dst >> sh & 255) + (px >> sh & 255)) << sh;
      return out;
    };
    TPicture expected = Background();
    const int32_t bw = c.border_width;
    for (int32_t y = 0; y < 12; ++y)
      for (int32_t x = 0; x < 20; ++x) {
        // The border is a band bw pixels deep on every side. For bw 3 on the 20 x 12 box, that is
        // columns 0..2 and 17..19 and rows 0..2 and 9..11.
        const bool edge = bw > 0 && (x < bw || y < bw || x >= 20 - bw || y >= 12 - bw);
        uint32_t& d = expected.At(5 + x, 4 + y);
        // A negative colour leaves its part undrawn. Border colour -1 with width 0 draws no edge,
        // and fill -1 keeps the inside as background.
        if (edge && c.border_color >= 0) d = apply(d, native(c.border_color));
        else if (!edge && c.color >= 0) d = apply(d, native(c.color));
      }
    const TPicture shown = Shown();
    EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected);
    if (c.alpha == 300) {
      EXPECT_EQ(shown.At(10, 10), Add(bg, 0x808080, 44));  // 128 x 44 >> 8 = 22 a channel
      EXPECT_EQ(shown.At(10, 10), bg + 0x161616);
    }
    scene.Free(box);
  }
}

TEST_F(BoxTest, AFreedBoxRepaintsItsArea) {
  TMiraBox* box = Make<TMiraBox>("box");
  box->SetBounds(5, 4, 20, 12);
  box->SetIntProp(PR_COLOR, 0xFFFFFF);
  // A frame is drawn with the box first, so what follows shows which area Free itself marks.
  Frame();
  scene.Free(box);
  // Only the box's own rectangle is marked. Right and bottom lie past its last pixel: 5 + 20 = 25
  // and 4 + 12 = 16.
  EXPECT_EQ(Screen().DirtyRects.Rects(), (std::vector<TRect>{Rect(5, 4, 25, 16)}));
}

}  // namespace
}  // namespace mira::test
