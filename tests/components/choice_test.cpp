// Buttons and menus driven directly: the cases a whole game reaches only with difficulty (a button
// without a parent, a right click on a menu that is not open, the opening animation's timing).
#include <gtest/gtest.h>

#include "component_fixture.h"
#include "components/button.h"
#include "components/menu.h"

namespace mira::test {
namespace {

class ChoiceTest : public ComponentTest {
 public:
  ChoiceTest() { RegisterChoiceComponents(); }
  int32_t Queued(TMiraObject* o, int32_t code) {
    int32_t n = 0;
    for (int32_t i = 0; i < scene.EventQueue.Count(); ++i)
      if (scene.EventQueue[i].Target == o && scene.EventQueue[i].Code == code) ++n;
    return n;
  }
};

TEST_F(ChoiceTest, AButtonWithoutAParentIsAGroupOfOneAndUngroupedSiblingsAreLeftAlone) {
  TMiraButton* lone = scene.New<TMiraButton>();
  lone->SetGroupIndex(1);
  EXPECT_TRUE(lone->Selected());  // the only member of its group
  lone->SetSelected(false);
  EXPECT_TRUE(lone->Selected());  // without AllowAllUp a group keeps one selected

  TMiraButton* a = Make<TMiraButton>("a");
  TMiraButton* b = Make<TMiraButton>("b");
  a->SetFlagProp(PR_SELECTED, true);  // ungrouped: no effect
  b->SetGroupIndex(0);
  EXPECT_FALSE(a->Selected());
  EXPECT_FALSE(b->Selected());
}

TEST_F(ChoiceTest, ARightClickClosesOnlyAMenuThatIsOpenOrOpening) {
  TMiraMenu* m = Make<TMiraMenu>("m");
  m->SetStrProp(PR_TEXT, "one\r\ntwo");
  m->SetFlagProp(PR_RCLICKSCRAP, true);
  EXPECT_EQ(m->OpenState(), TMiraMenu::kClosed);
  EXPECT_FALSE(m->CloseOnRightClick());
  m->SetOpenState(TMiraMenu::kOpening);
  EXPECT_TRUE(m->CloseOnRightClick());
  EXPECT_TRUE(m->IsEventSuppressed());
  EXPECT_EQ(m->AnimState(), 10);
  EXPECT_FALSE(m->CloseOnRightClick());  // closing already
}

TEST_F(ChoiceTest, AnOpeningMenuGrowsOverItsDelayAndTellsItIsOpenOnce) {
  TMiraMenu* m = Make<TMiraMenu>("m");
  m->SetStrProp(PR_TEXT, "one\r\ntwo\r\nthree");
  m->SetIntProp(PR_ROWCOUNT, 3);
  m->SetIntProp(PR_DELAY, 200);
  m->SetStrProp(PR_ONOPENED, "opened.msb");
  m->SetStrProp(PR_ONOPENING, "opening.msb");
  m->SetOpenState(TMiraMenu::kOpening);
  Frame(16);  // lays out, remembers the full height, starts from 0
  const int32_t full = m->GetIntProp(PR_ORIGHEIGHT);
  ASSERT_GT(full, 0);
  EXPECT_EQ(m->Height(), 0);
  Frame(16);  // the clock starts
  Frame(100);
  EXPECT_EQ(m->Height(), full / 2);
  EXPECT_EQ(Queued(m, PR_ONOPENED), 0);
  Frame(100);
  EXPECT_EQ(m->Height(), full);
  for (int i = 0; i < 5; ++i) Frame(16);
  EXPECT_EQ(Queued(m, PR_ONOPENING), 1);
  EXPECT_EQ(Queued(m, PR_ONOPENED), 1);
}

TEST_F(ChoiceTest, KeysOnAnEmptyListDoNothingAndTopIndexIsHeld) {
  TMiraMenu* m = Make<TMiraMenu>("m");
  m->SetOpenState(TMiraMenu::kOpen);
  scene.SetFocus(m);
  for (int32_t vk : {38, 40, 33, 34}) {
    scene.KeyDown(vk);
    Frame();
    scene.KeyUp(vk);
    EXPECT_EQ(m->Hover(), -1);
  }
  m->SetStrProp(PR_TEXT, "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
  m->SetIntProp(PR_ROWCOUNT, 4);
  m->SetIntProp(PR_TOPINDEX, -5);
  EXPECT_EQ(m->TopIndex(), 0);
  m->SetIntProp(PR_TOPINDEX, 50);
  EXPECT_EQ(m->TopIndex(), 6);
  // Page Down from item 8 goes to item 9, the last.
  m->SetHover(8);
  scene.KeyDown(34);
  Frame();
  scene.KeyUp(34);
  EXPECT_EQ(m->Hover(), 9);
  EXPECT_EQ(m->TopIndex(), 6);
}

TEST_F(ChoiceTest, TheFrameWidensTheMenuAndIsDrawnAroundTheItems) {
  Write("corner.rim", MakeRim({Solid(4, 4, 0xFF0000)}));
  Write("edge.rim", MakeRim({Solid(2, 3, 0x00FF00)}));
  TMiraMenu* m = Make<TMiraMenu>("m");
  m->SetStrProp(PR_TEXT, "ab");
  m->SetIntProp(PR_ROWCOUNT, 1);
  m->SetIntProp(PR_COLOR, -1);  // no background: the screen shows where the frame does not
  m->SetOpenState(TMiraMenu::kOpen);
  Frame();
  const int32_t w = m->Width(), h = m->Height();
  for (int32_t piece : {PR_BORDERSOURCETL, PR_BORDERSOURCETR, PR_BORDERSOURCEBL, PR_BORDERSOURCEBR})
    m->SetStrProp(piece, "corner.rim");
  m->SetStrProp(PR_BORDERSOURCETC, "edge.rim");
  m->SetIntProp(PR_BORDERHALIGNT, 1);             // tiled
  m->SetStrProp(PR_BORDERSOURCECL, "missing.rim");  // an unknown file leaves the piece empty
  Frame();
  EXPECT_EQ(m->Width(), w + 8);
  EXPECT_EQ(m->Height(), h + 8);
  const TPicture shown = Shown();
  const uint32_t red = Screen().Surface.ColorToPixel(0x0000FF);
  EXPECT_EQ(shown.At(0, 0), red);
  EXPECT_EQ(shown.At(m->Width() - 1, m->Height() - 1), red);
  // The 2 x 3 top edge repeats along the top and keeps its thickness.
  for (int32_t x : {5, 6, 7, 11}) {
    EXPECT_EQ(shown.At(x, 1) & 0xFF00FF, 0u) << x;
    EXPECT_GE(shown.At(x, 1), 0xF000u) << x;
  }
  EXPECT_EQ(shown.At(5, 3), uint32_t(Screen().Surface.ColorToPixel(kBackground)));
}

TEST_F(ChoiceTest, TheScrollBarStepsByItsButtonsAndTrackAndRepeatsWhileHeld) {
  Write("bar.rim", MakeRim({Solid(12, 8, 0x808080)}));  // three 4 x 4 cells, normal above pressed
  TMiraMenu* m = Make<TMiraMenu>("m");
  m->SetStrProp(PR_TEXT, "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
  m->SetIntProp(PR_ROWCOUNT, 4);
  m->SetIntProp(PR_FONTHEIGHT, 8);  // four rows within the 48-pixel screen
  m->SetStrProp(PR_SCROLLSOURCE, "bar.rim");
  m->SetOpenState(TMiraMenu::kOpen);
  Frame();
  const int32_t x = m->Width() - 2, h = m->Height();
  ASSERT_GT(h, 20);
  ASSERT_LT(h, kH);
  const auto press = [&](int32_t y) {
    scene.MouseMove(x, y);
    scene.MouseDown(true);
    Frame();
  };
  const auto release = [&] {
    scene.MouseUp(true);
    Frame();
  };
  press(h - 2);  // the down button
  EXPECT_EQ(m->TopIndex(), 1);
  Frame(300);  // held: the first repeat
  EXPECT_EQ(m->TopIndex(), 2);
  release();
  Frame(300);
  EXPECT_EQ(m->TopIndex(), 2);  // released: no more steps
  press(h - 6);  // the track below the thumb: a page
  release();
  EXPECT_EQ(m->TopIndex(), 6);
  press(1);  // the up button
  release();
  EXPECT_EQ(m->TopIndex(), 5);
  EXPECT_EQ(m->GetIntProp(PR_INDEX), -1);  // presses on the bar choose nothing
}

}  // namespace
}  // namespace mira::test

namespace mira::test {
namespace {

TEST_F(ChoiceTest, TheCheckPictureWidensTheListAndMarksOnlyCheckedItems) {
  Write("check.rim", MakeRim({Solid(6, 4, 0xFF00FF)}));
  TMiraMenu* m = Make<TMiraMenu>("m");
  m->SetStrProp(PR_TEXT, "ab\r\ncd");
  m->SetIntProp(PR_ROWCOUNT, 2);
  m->SetIntProp(PR_FONTHEIGHT, 12);
  m->SetIntProp(PR_COLOR, -1);
  m->SetOpenState(TMiraMenu::kOpen);
  Frame();
  const int32_t w = m->Width();
  m->SetStrProp(PR_CHECKSOURCE, "check.rim");
  m->SetCheck(1, true);
  Frame();
  EXPECT_EQ(m->Width(), w + 6);
  EXPECT_EQ(m->GetStrProp(PR_CHECKSOURCE), "check.rim");
  const TPicture shown = Shown();
  const uint32_t magenta = Screen().Surface.ColorToPixel(0xFF00FF);
  int32_t rows_marked[2] = {0, 0};
  for (int32_t y = 0; y < m->Height(); ++y)
    for (int32_t x = 0; x < m->Width(); ++x)
      if (shown.At(x, y) == magenta) ++rows_marked[y < m->Height() / 2 ? 0 : 1];
  EXPECT_EQ(rows_marked[0], 0);
  EXPECT_EQ(rows_marked[1], 6 * 4);  // the whole picture, once, in the checked row
  // The record keeps the picture's name.
  const std::vector<uint8_t> bytes = Saved(scene);
  TMiraBaseList loaded(kW, kH);
  Load(loaded, bytes);
  EXPECT_EQ(loaded.FindObject("m")->GetStrProp(PR_CHECKSOURCE), "check.rim");
}

}  // namespace
}  // namespace mira::test
