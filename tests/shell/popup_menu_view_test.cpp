// The popup menu drawn over the game picture: where it opens, how keys and the mouse choose or
// close, and what it draws (and leaves alone).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/dibx.h"
#include "shell/dialog_painter.h"
#include "shell/popup_menu_view.h"

namespace mira {
namespace {

std::vector<TMenuEntry> Entries() {
  return {{"フルスクリーン", "Alt+Enter", false}, {"x1", "Alt+1", true}, {"x4", "Alt+2", false}, {}, {"FPS 1/1", "Alt+5", true}};
}

struct Fixture {
  std::string why;
  TDialogPainter painter{1, 1, why};
};

TEST(PopupMenuView, OpensAtThePointerAndFlipsWhereThePictureEnds) {
  Fixture f;
  ASSERT_TRUE(f.painter.Ok()) << f.why;
  TPopupMenuView at(Entries(), 10, 20, 640, 480, f.painter);
  const TRect b = at.Bounds();
  EXPECT_EQ(b.Left, 10);
  EXPECT_EQ(b.Top, 20);
  ASSERT_GT(b.Width(), 60);
  ASSERT_GT(b.Height(), 60);
  // Near the right and bottom edges it opens to the left and upwards of the pointer.
  TPopupMenuView corner(Entries(), 630, 470, 640, 480, f.painter);
  EXPECT_EQ(corner.Bounds().Right, 630);
  EXPECT_EQ(corner.Bounds().Bottom, 470);
  // A picture too small for it on either side: it starts at the picture's edge.
  TPopupMenuView small(Entries(), 5, 5, b.Width() + 2, b.Height() + 2, f.painter);
  EXPECT_EQ(small.Bounds().Left, 2);
  EXPECT_EQ(small.Bounds().Top, 2);
  TPopupMenuView off(Entries(), -40, 9000, 640, 480, f.painter);  // the pointer last seen off the picture
  EXPECT_EQ(off.Bounds().Left, 0);
  EXPECT_EQ(off.Bounds().Bottom, 479);
  TPopupMenuView tiny(Entries(), 5, 5, 20, 20, f.painter);
  EXPECT_EQ(tiny.Bounds().Left, 0);
  EXPECT_EQ(tiny.Bounds().Top, 0);
}

TEST(PopupMenuView, KeysAndTheMouseChooseOrClose) {
  Fixture f;
  ASSERT_TRUE(f.painter.Ok()) << f.why;
  constexpr int32_t kUp = 0x26, kDown = 0x28, kReturn = 0x0D, kEscape = 0x1B;
  {
    TPopupMenuView m(Entries(), 0, 0, 640, 480, f.painter);
    m.KeyDown(kDown);
    EXPECT_EQ(m.Highlighted(), 0);
    m.KeyDown(kDown);
    m.KeyDown(kDown);
    m.KeyDown(kDown);  // over the separator
    EXPECT_EQ(m.Highlighted(), 4);
    m.KeyDown(kDown);  // round the end
    EXPECT_EQ(m.Highlighted(), 0);
    m.KeyDown(kUp);
    EXPECT_EQ(m.Highlighted(), 4);
    m.KeyDown(kUp);
    EXPECT_EQ(m.Highlighted(), 2);
    m.KeyDown(kReturn);
    EXPECT_FALSE(m.Open());
    EXPECT_EQ(m.Chosen(), 2);
  }
  {
    TPopupMenuView m(Entries(), 0, 0, 640, 480, f.painter);
    m.KeyDown(kUp);
    EXPECT_EQ(m.Highlighted(), 4);  // from nothing, up starts at the last
    m.KeyDown(kEscape);
    EXPECT_FALSE(m.Open());
    EXPECT_EQ(m.Chosen(), -1);
  }
  TPopupMenuView probe(Entries(), 100, 100, 640, 480, f.painter);
  const TRect b = probe.Bounds();
  const int32_t mid_x = (b.Left + b.Right) / 2;
  auto row_y = [&](int index) {  // the centre of an entry, found by moving the pointer down the menu
    TPopupMenuView m(Entries(), 100, 100, 640, 480, f.painter);
    for (int32_t y = b.Top; y < b.Bottom; ++y) {
      m.MouseMove(mid_x, y);
      if (m.Highlighted() == index) return y + 3;
    }
    return -1;
  };
  ASSERT_GT(row_y(1), 0);
  {
    TPopupMenuView m(Entries(), 100, 100, 640, 480, f.painter);
    m.MouseMove(b.Left, b.Top);  // the corner the opening click left the pointer at
    m.MouseUp(false);            // the release of that click chooses nothing
    EXPECT_TRUE(m.Open());
    m.MouseMove(mid_x, row_y(1));
    EXPECT_EQ(m.Highlighted(), 1);
    m.MouseDown(true);
    m.MouseUp(true);
    EXPECT_EQ(m.Chosen(), 1);
  }
  {
    // Opened under the pointer (no room on either side): letting go of the opening press where
    // it began chooses nothing; moving onto another item and letting go there does.
    const int32_t w = b.Width() + 10, h = b.Height() + 10;
    TPopupMenuView m(Entries(), w / 2, h / 2, w, h, f.painter);
    EXPECT_EQ(m.Bounds().Left, 10);
    m.MouseMove(w / 2, h / 2);
    const int32_t under = m.Highlighted();
    ASSERT_GE(under, 0);
    m.MouseUp(false);
    EXPECT_TRUE(m.Open());
    m.MouseMove(w / 2, h / 2 + 18);
    ASSERT_NE(m.Highlighted(), under);
    m.MouseUp(false);
    EXPECT_EQ(m.Chosen(), m.Highlighted());
  }
  {
    TPopupMenuView m(Entries(), 100, 100, 640, 480, f.painter);
    m.MouseMove(mid_x, row_y(4) - 3 - 4);  // on the separator, which is 8 pixels high
    EXPECT_EQ(m.Highlighted(), -1);
    m.MouseUp(true);
    EXPECT_TRUE(m.Open());
    m.MouseMove(b.Left - 5, b.Top);  // a press elsewhere closes it
    m.MouseDown(true);
    EXPECT_FALSE(m.Open());
    EXPECT_EQ(m.Chosen(), -1);
  }
}

TEST(PopupMenuView, DrawsOverThePictureOnlyWhereItLies) {
  Fixture f;
  ASSERT_TRUE(f.painter.Ok()) << f.why;
  TDIBX picture;
  picture.SetSize(320, 240, 32);
  picture.Fill(0x123456);
  TPopupMenuView m(Entries(), 50, 40, 320, 240, f.painter);
  m.KeyDown(0x28);  // the first entry lit
  m.Draw(f.painter, picture);
  EXPECT_FALSE(m.Changed());
  const TRect b = m.Bounds();
  int lit = 0, outside_changed = 0, ticks = 0;
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x) {
      const uint32_t p = picture.GetPixel(x, y) & 0xFFFFFF;
      const bool in = x >= b.Left && x < b.Right && y >= b.Top && y < b.Bottom;
      if (!in) outside_changed += p != 0x123456;
      if (in && p == dialog_colours::kHighlight) ++lit;
      if (in && x < b.Left + 18 && p == dialog_colours::kText) ++ticks;
    }
  EXPECT_EQ(outside_changed, 0);
  EXPECT_GT(lit, 100);  // the lit row
  EXPECT_GE(ticks, 2 * 21);  // two checked entries, a 7 x 3 tick each
}

}  // namespace
}  // namespace mira
